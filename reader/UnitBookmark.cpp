// reader/UnitBookmark.cpp -- the reader's place in each story, kept between runs.
#include "reader/UnitBookmark.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "host/CodePage.h"
#include "host/Files.h"
#include "host/State.h"
#include "runtime/Application.h"
#include "story/UnitStory.h"

namespace UnitBookmark {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325u;
constexpr std::uint64_t kFnvPrime = 0x100000001b3u;
// A place is one line: the pages turned, in decimal.
constexpr std::size_t kMaxPlaceBytes = 32;
// The most pages turned a place may record: the page after them still has a number.
constexpr int kMaxTurns = INT_MAX - 1;

struct Bookmark {
  std::string folder;
  Reopening reopening = Reopening::ask;
  std::string file;       // the loaded story's place; "" while none is kept
  int recorded = 0;       // the pages turned it records
  int written = -1;       // the pages turned last written (-1: none this run)
  bool failed = false;    // a write failed: said once; the place is written again at the next turn
  bool recovered = false; // a write succeeded after a failure: said once
};

Bookmark& State() {
  static Bookmark bookmark;
  return bookmark;
}

void SayOnce(const std::string& reason) {
  Bookmark& bookmark = State();
  if (bookmark.failed) return;
  bookmark.failed = true;
  std::fprintf(stderr, "vestrel: your place in the story is not kept: %s\n", reason.c_str());
}

// The question a reopened story asks, in the player's two languages (code page 932).
std::string ContinueQuestion(int page) {
  const std::string number = std::to_string(page);
  return Host::Cp932("前回は " + number + " ページまで読みました。続きから読みますか？\nYou stopped at page " + number +
                     ". Continue from there?");
}

// The pages turned a place records, at most kMaxTurns (a count too large for an int too); 0 for none,
// or for what is no count of pages.
int ReadRecord(const std::string& file) {
  try {
    const std::string text = Host::ReadStateFile(file, kMaxPlaceBytes);
    int turns = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), turns);
    if (error == std::errc::result_out_of_range && !text.empty() && text[0] != '-') return kMaxTurns;
    return error == std::errc() && turns > 0 ? std::min(turns, kMaxTurns) : 0;
  } catch (const std::exception&) {
    return 0;  // no place kept yet, or one that cannot be read: the story starts at its beginning
  }
}

}  // namespace

void KeepPlacesIn(const std::string& folder, Reopening reopening, const std::string& whyNone) {
  ResetBookmark();
  State().folder = folder;
  State().reopening = reopening;
  if (folder.empty() && !whyNone.empty()) SayOnce(whyNone);
}

std::string StoryKey() {
  Host::InputFile file("dat\\story.txt");
  std::uint64_t hash = kFnvOffset;
  std::uint64_t length = 0;
  std::array<std::uint8_t, 1 << 16> chunk;
  for (;;) {
    const long long got = file.Read(chunk);
    if (got < 0) return {};
    for (long long i = 0; i < got; ++i) hash = (hash ^ chunk[static_cast<std::size_t>(i)]) * kFnvPrime;
    length += static_cast<std::uint64_t>(got);
    if (static_cast<std::size_t>(got) < chunk.size()) break;
  }
  char key[40];
  std::snprintf(key, sizeof key, "%016llx-%llu", static_cast<unsigned long long>(hash),
                static_cast<unsigned long long>(length));
  return key;
}

void OpenPlace() {
  Bookmark& bookmark = State();
  bookmark.file.clear();
  bookmark.recorded = 0;
  bookmark.written = -1;
  if (bookmark.folder.empty()) return;
  const std::string key = StoryKey();
  if (key.empty()) return;
  bookmark.file = bookmark.folder + "/" + key + ".place";
  Host::RemoveLeftoverCopies(bookmark.file);
  bookmark.recorded = ReadRecord(bookmark.file);
  bookmark.written = bookmark.recorded;
  if (bookmark.recorded == 0) return;
  // A place beyond the story's end (a place file edited or damaged) is offered as its last page.
  const int stoppedAt = std::min(bookmark.recorded + 1, std::max(1, UnitStory::CountPages(bookmark.recorded + 1)));
  if (stoppedAt == 1) return;
  if (bookmark.reopening == Reopening::continueThere ||
      (bookmark.reopening == Reopening::ask &&
       Runtime::AskToContinue(stoppedAt, ContinueQuestion(stoppedAt), Runtime::Title()))) {
    UnitStory::SetStartPage(stoppedAt);
  }
}

int RecordedTurns() { return State().recorded; }

void RecordPlace() {
  Bookmark& bookmark = State();
  if (bookmark.file.empty()) return;
  // The end forgets the place, whatever writes failed on the way.
  if (UnitStory::StoryOver()) {
    if (!Host::RemoveFile(bookmark.file)) SayOnce("cannot remove " + bookmark.file);
    bookmark.file.clear();
    return;
  }
  const int turns = UnitStory::PageNumber() - 1;
  if (turns == bookmark.written || turns < 0) return;
  std::string error;
  if (!Host::WriteFileAtomically(bookmark.file, std::to_string(turns) + "\n", error)) {
    SayOnce(error);
    return;
  }
  bookmark.written = turns;
  if (bookmark.failed && !bookmark.recovered) {
    bookmark.recovered = true;
    std::fprintf(stderr, "vestrel: your place in the story is kept again\n");
  }
}

void ResetBookmark() { State() = Bookmark(); }

}  // namespace UnitBookmark

// fuzz/reading_fuzz.cpp -- a story from the fuzzer's bytes read through the main window on the
// off-screen backend, as a reader reads it: turns by click, key and wheel, going back, going to pages,
// the story so far (opened, scrolled, a page chosen or clicked), pages turning by themselves, a start
// page. Every time a page shows, it is what it was the first time it showed (text, picture name,
// composed bytes); the story so far holds the lines the pages showed, its rows put together are the
// lines, and its chosen page is in view.
//
// The input: a byte for the start page, a byte for the number of actions, the actions, then the
// script. The story's files are in memory (a mounted folder): two pictures, one that is no picture,
// and dat/story.txt, so no fuzzed name reaches the machine's files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/Files.h"
#include "page/UnitCommon.h"
#include "reader/UnitBookmark.h"
#include "reader/UnitHistory.h"
#include "reader/UnitReading.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"
#include "tools/BmpWriter.h"

namespace {

class MemoryFile : public Host::PackedFile {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  long long Read(std::span<std::uint8_t> buffer) override {
    const std::size_t count = std::min(buffer.size(), bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, count, buffer.data());
    at_ += count;
    return static_cast<long long>(count);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The story's folder: files by their program path, found exactly.
class MemoryFolder : public Host::PackedFolder {
 public:
  std::map<std::string, std::string> files;
  bool HasFile(const std::string& path) const override { return files.contains(path); }
  std::unique_ptr<Host::PackedFile> OpenFile(const std::string& path) const override {
    const auto found = files.find(path);
    return found == files.end() ? nullptr : std::make_unique<MemoryFile>(found->second);
  }
};

std::string Picture(int width, int height, std::uint8_t shade) {
  Image::TBitmap bitmap;
  bitmap.SetPixelFormat(Image::TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int x = 0; x < 3 * width; ++x) row[x] = static_cast<std::uint8_t>(shade + x + y);
  }
  const std::vector<std::uint8_t> bmp = BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(bitmap));
  return {bmp.begin(), bmp.end()};
}

// A page as it showed: its lines, its picture's name, the composed page's bytes (hashed).
struct Shown {
  std::vector<std::string> lines;
  std::string picture;
  std::uint64_t composed = 0;
};

// FNV-1a over the bitmap's bytes, eight at a time (a 600 x 400 page is 720,000 bytes, a multiple of 8).
std::uint64_t Hash(const Image::TBitmap& bitmap) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const std::size_t bytes = bitmap.Stride() * static_cast<std::size_t>(bitmap.Height());
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= bytes; i += sizeof word) {
    std::memcpy(&word, bitmap.Pixels() + i, sizeof word);
    hash = (hash ^ word) * 0x100000001b3u;
  }
  for (; i < bytes; ++i) hash = (hash ^ bitmap.Pixels()[i]) * 0x100000001b3u;
  return hash;
}

// The off-screen window, watching each page shown and each drawing of the story so far.
class Watching : public Runtime::OffscreenBackend {
 public:
  std::map<int, Shown> firstShown;

  void PageShown(int page, std::span<const std::string> lines) override {
    if (page != UnitStory::PageNumber() || page < 1) std::abort();
    Shown now{{lines.begin(), lines.end()}, UnitBmp::CurrentPictureName(), Hash(UnitBmp::PageSurface())};
    const auto [first, added] = firstShown.try_emplace(page, now);
    if (!added && (first->second.lines != now.lines || first->second.picture != now.picture ||
                   first->second.composed != now.composed)) {
      std::abort();
    }
  }

  void Present(const Image::TBitmap& source, const Image::BlitArea& area) override {
    OffscreenBackend::Present(source, area);
    if (UnitHistory::IsOpen()) CheckHistory();
  }

 private:
  // Pages up to the one shown, each its number then its lines' rows, which put together are its
  // lines as they showed; the chosen page has rows in view.
  void CheckHistory() {
    const std::vector<UnitHistory::Row>& rows = UnitHistory::Rows();
    std::map<int, std::string> text;
    int last = 0;
    for (const UnitHistory::Row& row : rows) {
      if (row.page == 0) continue;
      if (row.number) {
        if (row.page != last + 1 && last != 0) std::abort();
        last = row.page;
        text[row.page];
      } else {
        if (row.page != last) std::abort();
        text[row.page] += row.text;
      }
    }
    if (last != UnitStory::PageNumber() || text.empty()) std::abort();
    // Each page's rows are its lines as the story reads them again, and as they showed (a page the
    // start-up setting passed unseen has not shown).
    const int first = text.begin()->first;
    const std::vector<std::vector<std::string>> pages = UnitStory::PageTexts(first, last);
    if (pages.size() != text.size()) std::abort();
    for (const auto& [page, joined] : text) {
      const std::vector<std::string>& read = pages[static_cast<std::size_t>(page - first)];
      std::string lines;
      for (const std::string& line : read) lines += line;
      if (lines != joined) std::abort();
      const auto shown = firstShown.find(page);
      if (shown != firstShown.end() && shown->second.lines != read) std::abort();
    }
    const int chosen = UnitHistory::ChosenPage();
    bool inView = false;
    for (int row = UnitHistory::FirstRowInView(); row < UnitHistory::FirstRowInView() + UnitHistory::RowsInView(); ++row) {
      if (row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].page == chosen) inView = true;
    }
    if (!inView) std::abort();
  }
};

void ResetUnits() {
  MyTime::ResetMyTime();
  MyScript::ResetScript();
  UnitStory::ResetStory();
  UnitCommon::ClearTextLines();
  UnitBmp::FreeStageSurfaces();
  UnitBookmark::ResetBookmark();
  UnitReading::ResetReading();
}

// An action of the reader's at `at`, from one byte.
void Feed(Watching& window, std::uint8_t byte, std::uint32_t at) {
  using Runtime::InputEvent;
  const int argument = byte / 10;
  InputEvent event;
  switch (byte % 10) {
    case 0:
      event.type = InputEvent::Type::MouseDown;
      break;
    case 1:
      window.FeedKeyAt(at, argument % 2 == 0 ? Runtime::VK_SPACE : Runtime::VK_RIGHT);
      return;
    case 2:
      window.FeedKeyAt(at, argument % 2 == 0 ? Runtime::VK_LEFT : Runtime::VK_BACK);
      return;
    case 3:
      event.type = InputEvent::Type::ReaderAction;
      event.action = Runtime::ReaderAction::goToPage;
      event.page = argument % 12 - 1;
      break;
    case 4:
      window.FeedKeyAt(at, argument % 2 == 0 ? 'H' : Runtime::VK_UP);
      return;
    case 5: {
      constexpr int kKeys[] = {Runtime::VK_UP, Runtime::VK_DOWN, Runtime::VK_PRIOR, Runtime::VK_NEXT, Runtime::VK_ESCAPE};
      window.FeedKeyAt(at, kKeys[argument % 5]);
      return;
    }
    case 6: {
      constexpr int kKeys[] = {Runtime::VK_LEFT, Runtime::VK_RIGHT, Runtime::VK_RETURN};
      window.FeedKeyAt(at, kKeys[argument % 3]);
      return;
    }
    case 7:
      event.type = InputEvent::Type::MouseDown;
      event.x = argument * 23 % Runtime::kPictureWidth;
      event.y = argument * 37 % Runtime::kPictureHeight;
      break;
    case 8:
      window.FeedWheelAt(at, argument % 2 == 0 ? 1 : -1);
      return;
    default:
      window.FeedKeyAt(at, 'A');
      return;
  }
  window.Feed(event, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int startPage = data[0] % 8 + 1;
  const std::size_t actions = std::min<std::size_t>(data[1] % 48, size - 2);
  const std::span<const std::uint8_t> feed(data + 2, actions);
  const std::string script(reinterpret_cast<const char*>(data + 2 + actions), size - 2 - actions);

  static const std::shared_ptr<MemoryFolder> folder = [] {
    auto made = std::make_shared<MemoryFolder>();
    made->files["dat\\a.bmp"] = Picture(32, 16, 0x20);
    made->files["dat\\b.bmp"] = Picture(8, 8, 0x90);
    made->files["dat\\bad.bmp"] = "BM not a picture";
    return made;
  }();
  folder->files["dat\\story.txt"] = script;

  auto owned = std::make_unique<Watching>();
  Watching& window = *owned;
  Runtime::InitializeApplication(std::move(owned));
  Runtime::SetTitle(UnitForm::kApplicationTitle);
  ResetUnits();
  Host::MountFolder(folder);
  window.SetStillPictures(true);  // no frames to draw between the reader's actions
  UnitStory::SetStartPage(startPage);

  UnitForm::TFormMain form;
  Runtime::CreateForm(form);
  // Each action a few milliseconds to a few tenths of a second after the last (a gesture of the
  // wheel, or a pause between two); pages turning by themselves get time to turn.
  std::uint32_t at = 10;
  for (const std::uint8_t byte : feed) {
    at += 5 + byte % 4 * 120;
    Feed(window, byte, at);
    if (byte % 10 == 9) at += 3000;
  }
  window.FeedCloseAt(at + 10);
  Runtime::Run();
  Runtime::FinalizeApplication();
  Host::MountFolder(nullptr);
  ResetUnits();
  return 0;
}

// story/UnitStory.cpp -- turns the script into pages, one step per click.
#include "story/UnitStory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Text.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "script/MyScript.h"

namespace UnitStory {
namespace {

// A page shown: where its step began in the script and the picture in effect when it was composed,
// as an index into the picture names (0: none, the white picture). Twelve bytes a page: a script is
// at most 256 MiB, so its lines and offsets fit in 32 bits.
struct PageRecord {
  std::uint32_t line;
  std::uint32_t offset;
  std::uint32_t picture;
};

// The names of the pictures the pages showed, each once.
struct PictureNames {
  std::vector<std::string> names{std::string()};
  std::unordered_map<std::string, std::uint32_t> indices{{std::string(), 0}};
};

bool storyEnded = false;
bool storyOver = false;
int pageNumber = 0;
int startPage = 1;
// One record for each page from 1 to pageNumber.
std::vector<PageRecord> records;
PictureNames pictures;
// The words of the line being tested, pieces of it; words[1] is the picture name of "#cg".
std::array<std::string_view, 11> words;

std::uint32_t Narrow(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) throw Host::RangeError();
  return static_cast<std::uint32_t>(value);
}

std::uint32_t PictureIndex(const std::string& name) {
  const auto [found, added] = pictures.indices.try_emplace(name, Narrow(pictures.names.size()));
  if (added) pictures.names.push_back(name);
  return found->second;
}

MyScript::ScriptPosition PositionOf(const PageRecord& record) { return {record.line, record.offset}; }

}  // namespace

void LoadStory() {
  // A story that cannot be loaded plays nothing: the store must not keep an earlier run's lines.
  MyScript::ResetScript();
  if (MyScript::LoadScript("dat\\story.txt", false)) Host::PrepareFaceFor(ShownCharacters);
}

std::vector<std::uint16_t> ShownCharacters() {
  std::vector<bool> shown(0x10000);
  const std::string_view text = MyScript::ScriptLines().text;
  std::string name;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (KindOfLine(line, name) != LineKind::text) continue;
    for (std::size_t i = 0; i < line.size();) {
      const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(line[at]); };
      if (Host::CharacterLength(line, i) == 2) {
        shown[byte(i) * 256 + byte(i + 1)] = true;
        i += 2;
      } else {
        // A lead byte ending the line is drawn as nothing.
        if (!Host::IsLeadByte(byte(i))) shown[byte(i)] = true;
        i += 1;
      }
    }
  }
  std::vector<std::uint16_t> codes;
  for (std::size_t code = 0; code < shown.size(); ++code) {
    if (shown[code]) codes.push_back(static_cast<std::uint16_t>(code));
  }
  return codes;
}

LineKind KindOfLine(std::string_view line, std::string& name) {
  name.clear();
  if (line.empty() || MyScript::IsMarkerAt(line, 1)) return LineKind::blank;
  // The line is split into its first 11 words once; each command is its first word.
  if (MyScript::MatchCommand(line, "#cg", words)) {
    name.assign(words[1]);
    return LineKind::picture;
  }
  if (Host::SameIgnoringCase(words[0], "#end")) return LineKind::end;
  if (Host::SameIgnoringCase(words[0], "#notext")) return LineKind::noText;
  return LineKind::text;
}

PageEnd ReadPage(const std::function<void(LineKind kind, std::string_view line, const std::string& name)>& onLine) {
  bool shown = false;  // the page has content: a text line or "#notext"
  int textLines = 0;
  std::string name;
  for (;;) {
    const std::string_view line = MyScript::NextScriptLine();
    const LineKind kind = KindOfLine(line, name);
    onLine(kind, line, name);
    switch (kind) {
      case LineKind::blank:
        // Blank and marker lines close a page with content and are skipped before it.
        if (shown) return PageEnd::page;
        break;
      case LineKind::picture:
        break;
      case LineKind::end:
        return shown ? PageEnd::lastPage : PageEnd::quit;
      case LineKind::noText:
        shown = true;
        break;
      case LineKind::text:
        shown = true;
        if (++textLines == UnitCommon::kMaxTextLines) return PageEnd::page;
        break;
    }
  }
}

PageEnd ReadStep() {
  UnitCommon::ClearTextLines();
  const PageEnd end = ReadPage([](LineKind kind, std::string_view line, const std::string& name) {
    // A picture that cannot be loaded raises here; the lines read so far stay consumed.
    if (kind == LineKind::picture) UnitBmp::ShowCg(name);
    if (kind == LineKind::text) UnitCommon::AddTextLine(line);
  });
  if (end == PageEnd::lastPage) storyEnded = true;
  return end;
}

namespace {

void RequestStoryQuit() {
  storyOver = true;
  Runtime::RequestQuit();
}

// The shown page's number and lines, to the window.
void AnnouncePage() {
  const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
  Runtime::PageShown(pageNumber, std::span(lines.lines.data(), static_cast<std::size_t>(lines.count)));
}

// A click's step from the cursor: the page it closes composed, numbered, recorded and announced.
// False, with nothing composed, when "#end" came before any content.
bool StepToPage() {
  const MyScript::ScriptPosition start = MyScript::CurrentScriptPosition();
  if (ReadStep() == PageEnd::quit) return false;
  records.push_back({Narrow(start.cursor), Narrow(start.offset), PictureIndex(UnitBmp::CurrentPictureName())});
  ++pageNumber;
  UnitBmp::ComposePage();
  AnnouncePage();
  return true;
}

}  // namespace

void AdvanceStory() {
  // A step that fails before its page is composed is no page: the step after it goes on with the
  // same page, which takes the number.
  if (storyEnded || !StepToPage()) RequestStoryQuit();
}

bool StoryEnded() { return storyEnded; }

bool StoryOver() { return storyOver; }

int PageNumber() { return pageNumber; }

void ResetStory() {
  storyEnded = false;
  storyOver = false;
  pageNumber = 0;
  startPage = 1;
  std::vector<PageRecord>().swap(records);
  pictures = PictureNames();
}

void SetStartPage(int page) { startPage = page < 1 ? 1 : page; }

int StartPage() { return startPage; }

void ShowStartPage() {
  bool ended = false;  // "#end" came before any content of a step
  while (!ended && !storyEnded && pageNumber < startPage - 1) {
    Runtime::Unseen unseen;
    try {
      ended = !StepToPage();
    } catch (...) {
      // A click's step that fails shows its box and goes no further; a skipped one only stops.
    }
  }
  if (!ended && !storyEnded && StepToPage()) return;
  if (pageNumber == 0) {
    // No page at all: start-up's step as for page 1, a box of its own shown.
    MyScript::RestoreScriptPosition({});
    UnitBmp::ClearPicture();
    AdvanceStory();
  } else {
    // A story with fewer pages than the start page stops at its last, shown as the start page would be.
    ShowPageAgain(pageNumber);
  }
}

void ShowPageAgain(int page) {
  if (page < 1 || page > pageNumber) return;
  const PageRecord record = records[static_cast<std::size_t>(page - 1)];
  const MyScript::ScriptPosition here = MyScript::CurrentScriptPosition();
  // The step was read whole when the page was composed: read again, it ends where it ended then.
  MyScript::RestoreScriptPosition(PositionOf(record));
  std::vector<std::string_view> lines;
  const PageEnd end = ReadPage([&](LineKind kind, std::string_view line, const std::string&) {
    if (kind == LineKind::text) lines.push_back(line);
  });
  try {
    if (record.picture == 0) {
      UnitBmp::ClearPicture();
    } else {
      UnitBmp::ShowCg(pictures.names[record.picture]);
    }
  } catch (...) {
    // The picture cannot be loaded now: the reader stays where they were.
    MyScript::RestoreScriptPosition(here);
    throw;
  }
  UnitCommon::ClearTextLines();
  for (const std::string_view line : lines) UnitCommon::AddTextLine(line);
  storyEnded = end == PageEnd::lastPage;
  storyOver = false;
  pageNumber = page;
  records.resize(static_cast<std::size_t>(page));
  UnitBmp::ComposePage();
  AnnouncePage();
}

std::vector<std::vector<std::string>> PageTexts(int first, int last) {
  std::vector<std::vector<std::string>> pages;
  if (first < 1) first = 1;
  if (last > pageNumber) last = pageNumber;
  const MyScript::ScriptPosition here = MyScript::CurrentScriptPosition();
  for (int page = first; page <= last; ++page) {
    MyScript::RestoreScriptPosition(PositionOf(records[static_cast<std::size_t>(page - 1)]));
    std::vector<std::string>& lines = pages.emplace_back();
    ReadPage([&](LineKind kind, std::string_view line, const std::string&) {
      if (kind == LineKind::text) lines.emplace_back(UnitCommon::KeptPart(line));
    });
  }
  MyScript::RestoreScriptPosition(here);
  return pages;
}

int CountPages(int most) {
  const MyScript::ScriptPosition here = MyScript::CurrentScriptPosition();
  MyScript::RestoreScriptPosition({});
  int pages = 0;
  while (pages < most) {
    PageEnd end = PageEnd::page;
    try {
      end = ReadPage([](LineKind, std::string_view, const std::string&) {});
    } catch (...) {
      // A line the script cannot split stops a click's step there, and makes no page.
      continue;
    }
    if (end == PageEnd::quit) break;
    ++pages;
    if (end == PageEnd::lastPage) break;
  }
  MyScript::RestoreScriptPosition(here);
  return pages;
}

std::vector<std::string> UpcomingPictures(int steps) {
  std::vector<std::string> names;
  if (storyEnded) return names;
  const MyScript::ScriptPosition position = MyScript::CurrentScriptPosition();
  std::set<std::string> named;
  for (int step = 0; step < steps; ++step) {
    PageEnd end = PageEnd::page;
    try {
      end = ReadPage([&](LineKind kind, std::string_view, const std::string& name) {
        if (kind == LineKind::picture && named.insert(name).second) names.push_back(name);
      });
    } catch (...) {
      // A line the script cannot split ends its step, as a click's.
    }
    if (end != PageEnd::page) break;
  }
  MyScript::RestoreScriptPosition(position);
  return names;
}

}  // namespace UnitStory

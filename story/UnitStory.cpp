// story/UnitStory.cpp -- turns the script into pages, one step per click.
#include "story/UnitStory.h"

#include <array>
#include <span>
#include <string>

#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "script/MyScript.h"

namespace UnitStory {
namespace {

bool storyEnded = false;
bool storyOver = false;
int pageNumber = 0;
int startPage = 1;
// The words of the line being tested, pieces of it; words[1] is the picture name of "#cg".
std::array<std::string_view, 11> words;

}  // namespace

void LoadStory() {
  // A story that cannot be loaded plays nothing: the store must not keep an earlier run's lines.
  MyScript::ResetScript();
  MyScript::LoadScript("dat\\story.txt", false);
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

// The steps, of at most wanted, that the story has before it ends, read ahead from the cursor (which
// goes back where it was). A step whose reading would raise counts as one, as a click's does.
int StepsAhead(int wanted) {
  const MyScript::ScriptPosition position = MyScript::CurrentScriptPosition();
  bool ended = storyEnded;
  int steps = 0;
  while (steps < wanted && !ended) {
    PageEnd end = PageEnd::page;
    try {
      end = ReadPage([](LineKind, std::string_view, const std::string&) {});
    } catch (...) {
      end = PageEnd::page;
    }
    if (end == PageEnd::quit) break;
    ++steps;
    ended = end == PageEnd::lastPage;
  }
  MyScript::RestoreScriptPosition(position);
  return steps;
}

void RequestStoryQuit() {
  storyOver = true;
  Runtime::RequestQuit();
}

// The shown page's number and lines, to the window.
void AnnouncePage() {
  const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
  Runtime::PageShown(pageNumber, std::span(lines.lines.data(), static_cast<std::size_t>(lines.count)));
}

// Steps, none of them seen, while the story shows fewer than `pages` pages and has at least `ahead`
// steps ahead: how start-up's setting and going back bring the story to a page. A step that fails
// stops there, as a click's would; the next one goes on from where it stopped.
void StepUnseen(int pages, int ahead) {
  while (pageNumber < pages && StepsAhead(ahead) == ahead) {
    Runtime::Unseen unseen;
    try {
      AdvanceStory();
    } catch (...) {
      // A click's step that fails shows its box and goes no further; a skipped one only stops.
    }
  }
}

}  // namespace

void AdvanceStory() {
  if (storyEnded) {
    RequestStoryQuit();
    return;
  }
  if (ReadStep() == PageEnd::quit) {
    RequestStoryQuit();
    return;
  }
  // A step that fails before its page is composed is no page: the step after it goes on with the
  // same page, which takes the number.
  ++pageNumber;
  UnitBmp::ComposePage();
  AnnouncePage();
}

bool StoryEnded() { return storyEnded; }

bool StoryOver() { return storyOver; }

int PageNumber() { return pageNumber; }

void ResetStory() {
  storyEnded = false;
  storyOver = false;
  pageNumber = 0;
  startPage = 1;
}

void SetStartPage(int page) { startPage = page < 1 ? 1 : page; }

int StartPage() { return startPage; }

void ShowStartPage() {
  // Each skipped step has a step after it: the last page the story has before page N is shown as
  // page N would be.
  StepUnseen(startPage - 1, 2);
  AdvanceStory();
}

namespace {

// Reads the story's pages from its first to last as clicks read them, without loading pictures,
// keeping the text lines of pages first to last in pages (when given); the script's cursor stays
// where it is. Returns the number of pages read.
int ReadPagesWithoutPictures(int first, int last, std::vector<std::vector<std::string>>* pages) {
  const MyScript::ScriptPosition position = MyScript::CurrentScriptPosition();
  MyScript::RestoreScriptPosition({});
  std::vector<std::string> lines;
  int page = 1;
  while (page <= last) {
    lines.clear();
    PageEnd end = PageEnd::page;
    try {
      end = ReadPage([&](LineKind kind, std::string_view line, const std::string&) {
        if (pages != nullptr && kind == LineKind::text && page >= first) lines.emplace_back(UnitCommon::KeptPart(line));
      });
    } catch (...) {
      // A line the script cannot split stops a click's step there, and makes no page.
      continue;
    }
    if (end == PageEnd::quit) break;
    if (pages != nullptr && page >= first) pages->push_back(lines);
    ++page;
    if (end == PageEnd::lastPage) break;
  }
  MyScript::RestoreScriptPosition(position);
  return page - 1;
}

}  // namespace

std::vector<std::vector<std::string>> PageTexts(int first, int last) {
  std::vector<std::vector<std::string>> pages;
  ReadPagesWithoutPictures(first, last, &pages);
  return pages;
}

int CountPages(int most) { return ReadPagesWithoutPictures(1, most, nullptr); }

void ShowPageAgain(int page) {
  if (page < 1) return;
  MyScript::RestoreScriptPosition({});
  storyEnded = false;
  storyOver = false;
  pageNumber = 0;
  UnitBmp::ClearPicture();
  StepUnseen(page, 1);
  AnnouncePage();
}

}  // namespace UnitStory

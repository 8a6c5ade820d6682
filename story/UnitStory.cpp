// story/UnitStory.cpp -- turns the script into pages, one step per click.
#include "story/UnitStory.h"

#include <array>
#include <string>

#include "graphics/UnitBmp.h"
#include "host/Application.h"
#include "script/MyScript.h"
#include "story/UnitCommon.h"

namespace UnitStory {
namespace {

bool storyEnded = false;
// The words of the line being tested; words[1] is the picture name of "#cg".
std::array<std::string, 11> words;

}  // namespace

void LoadStory() { MyScript::LoadScript("dat\\story.txt", false); }

void AdvanceStory() {
  if (storyEnded) {
    Host::RequestQuit();
    return;
  }
  UnitCommon::ClearTextLines();
  bool shown = false;  // the page has content: a text line or "#notext"
  for (;;) {
    std::string line = MyScript::NextScriptLine();
    if (line.empty() || MyScript::IsMarkerAt(line, 1)) {
      // Blank and marker lines close a page with content and are skipped before it.
      if (shown) break;
      continue;
    }
    if (MyScript::MatchCommand(line, "#cg", words)) {
      // A picture that cannot be loaded raises here; the lines read so far stay consumed.
      UnitBmp::ShowCg(words[1]);
      continue;
    }
    if (MyScript::MatchCommand(line, "#end", words)) {
      if (!shown) {
        Host::RequestQuit();
        return;
      }
      storyEnded = true;
      break;
    }
    if (MyScript::MatchCommand(line, "#notext", words)) {
      shown = true;
      continue;
    }
    UnitCommon::AddTextLine(line);
    shown = true;
    if (UnitCommon::TextLines().count == UnitCommon::kMaxTextLines) break;
  }
  UnitBmp::ComposePage();
}

bool StoryEnded() { return storyEnded; }

void ResetStory() { storyEnded = false; }

}  // namespace UnitStory

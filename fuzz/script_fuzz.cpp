// fuzz/script_fuzz.cpp -- script bytes: read into the store, then the whole story stepped through on
// the off-screen backend as the player reads it, page text and pictures included.
//
// Each step is UnitStory::ReadStep, the reading part of a click; composing a page (copying a
// 600 x 400 picture and laying its text out) reads nothing of the script and cost nineteen parts of
// twenty of the time, so it is left out here (text_fuzz takes the text's layout).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/UnitBmp.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"

namespace {

// Pictures are looked up under dat/ in the current folder. Without a dat folder every "#cg" fails
// to open its file, so a fuzzed name such as "../../dev/zero" never reaches the machine's files.
// The stage is created once: no picture ever loads, so what one input leaves on it cannot
// change how the next one is read or stepped.
bool Prepare() {
  if (access("dat", F_OK) == 0) {
    std::fputs("script_fuzz: run it from a folder without dat/\n", stderr);
    std::abort();
  }
  UnitBmp::CreateStageSurfaces();
  return true;
}

void CheckStore() {
  const MyScript::TScriptLines& store = MyScript::ScriptLines();
  const std::vector<std::string> lines = MyScript::StoredLines();
  if (lines.size() != store.count || lines.back() != MyScript::kEndSentinel || store.cursor != 0) std::abort();
  for (const std::string& line : lines) {
    if (line.find('\r') != std::string::npos) std::abort();
  }
}

// The page keeps no more of a line than it can show, and the line's whole length.
void CheckPage() {
  const UnitCommon::TTextLines& page = UnitCommon::TextLines();
  if (page.count < 0 || page.count > UnitCommon::kMaxTextLines) std::abort();
  for (std::size_t i = 0; i < static_cast<std::size_t>(page.count); ++i) {
    if (page.lines[i].size() > UnitCommon::kMaxKeptLineBytes || page.lines[i].size() > page.lengths[i]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Prepare();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Runtime::InitializeApplication(std::make_unique<Runtime::OffscreenBackend>());
  Runtime::SetTitle("Vestrel");
  MyScript::LoadScriptText(std::string(text), true);
  CheckStore();
  MyScript::LoadScriptText(std::string(text), false);
  CheckStore();

  UnitStory::ResetStory();
  // Every step consumes at least one line, so the story must end within the store's length.
  const std::size_t limit = MyScript::ScriptLines().count + 2;
  for (std::size_t step = 0;; ++step) {
    if (step > limit) std::abort();
    // A picture that cannot be loaded ends its step with the error box; the next click goes on.
    UnitStory::PageEnd end = UnitStory::PageEnd::page;
    Runtime::CallHandler([&] { end = UnitStory::ReadStep(); });
    CheckPage();
    if (end != UnitStory::PageEnd::page) break;
  }
  return 0;
}

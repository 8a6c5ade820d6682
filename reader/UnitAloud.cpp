// reader/UnitAloud.cpp -- each page's lines read aloud.
#include "reader/UnitAloud.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Speech.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"

namespace UnitAloud {
namespace {

bool on = false;

}  // namespace

void ToggleAloud() {
  if (on) {
    on = false;
    Host::StopSpeech();
    return;
  }
  std::string error;
  if (!Host::OpenSpeech(error)) {
    std::fprintf(stderr, "vestrel: nothing reads the pages aloud: %s\n", Host::VisibleText(error, false).c_str());
    return;
  }
  on = true;
  PageShown();
}

bool AloudOn() { return on; }

void PageShown() {
  if (!on) return;
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  std::vector<std::string> lines;
  for (int i = 0; i < text.count; ++i) lines.push_back(Host::Utf8FromCp932(text.lines[static_cast<std::size_t>(i)]));
  Host::Say(lines);
}

bool PageBeingRead() { return Runtime::PageBeingRead() || (on && Host::Speaking()); }

void ResetAloud() {
  on = false;
  Host::CloseSpeech();
}

}  // namespace UnitAloud

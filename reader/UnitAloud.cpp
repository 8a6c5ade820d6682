// reader/UnitAloud.cpp -- each page's lines read aloud.
#include "reader/UnitAloud.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "clock/MyTime.h"
#include "host/CodePage.h"
#include "host/Speech.h"
#include "page/UnitCommon.h"
#include "reader/UnitReading.h"
#include "runtime/Application.h"

namespace UnitAloud {
namespace {

// Timer slot 2 watches the speech service while it connects or reads (slots 0 and 1 are the frames
// and auto's, UnitReading's).
constexpr int kWatchSlot = 2;
constexpr std::int32_t kWatchInterval = 200;  // ms

struct Aloud {
  bool on = false;
  bool failureSaid = false;  // a failure to connect was said: no other is until a connection is made
  std::set<std::string> noticesSaid;  // each notice is said once a run
};

Aloud aloud;

void Watch();

void ArmWatch(bool armed) { MyTime::SetTimerSlot(kWatchSlot, armed ? kWatchInterval : 0, Watch); }

// Reads what the speech service reports: says its notices and failures, and turns reading off when
// it failed. Keeps watching while it connects or reads.
void Watch() {
  const Host::SpeechReport report = Host::CheckSpeech();
  if (!report.notice.empty() && aloud.noticesSaid.insert(report.notice).second) {
    std::fprintf(stderr, "vestrel: %s\n", report.notice.c_str());
  }
  if (report.state == Host::SpeechState::ready) aloud.failureSaid = false;
  if (report.state == Host::SpeechState::failed && aloud.on) {
    if (report.wasConnected) {
      std::fprintf(stderr, "vestrel: reading aloud stopped: %s\n", report.failure.c_str());
    } else if (!aloud.failureSaid) {
      std::fprintf(stderr, "vestrel: nothing reads the pages aloud: %s\n", report.failure.c_str());
    }
    aloud.failureSaid = !report.wasConnected || aloud.failureSaid;
    aloud.on = false;
    UnitReading::ShowMarks();
  }
  ArmWatch(aloud.on && (report.state == Host::SpeechState::connecting || Host::Speaking()));
}

bool IsJapanese(long c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}

bool IsLatinLetter(long c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F); }

}  // namespace

void ToggleAloud() {
  if (aloud.on) {
    aloud.on = false;
    Host::StopSpeech();
    ArmWatch(false);
    return;
  }
  aloud.on = true;
  Host::OpenSpeech();
  PageShown();
  Watch();
}

bool AloudOn() { return aloud.on; }

void PageShown() {
  if (!aloud.on) return;
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  std::vector<Host::SpokenLine> lines;
  for (int i = 0; i < text.count; ++i) {
    std::string line = Host::Utf8FromCp932(text.lines[static_cast<std::size_t>(i)]);
    std::string language = LineLanguage(line);
    lines.push_back({std::move(line), std::move(language)});
  }
  Host::Say(lines);
  ArmWatch(true);
}

bool PageBeingRead() {
  if (aloud.on) Watch();
  return Runtime::PageBeingRead() || (aloud.on && Host::Speaking());
}

std::string LineLanguage(std::string_view line) {
  bool latin = false;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = Host::Utf8CharacterLength(line.substr(i));
    const long c = Host::DecodeUtf8(line.substr(i), length);
    if (IsJapanese(c)) return "ja";
    latin = latin || IsLatinLetter(c);
    i += length;
  }
  return latin ? "en" : "ja";
}

void ResetAloud() {
  aloud = Aloud();
  Host::CloseSpeech();
}

}  // namespace UnitAloud

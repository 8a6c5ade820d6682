// reader/UnitAloud.cpp -- each page's lines read aloud.
#include "reader/UnitAloud.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "clock/MyTime.h"
#include "host/CodePage.h"
#include "host/Speech.h"
#include "page/UnitCommon.h"
#include "reader/UnitHistory.h"
#include "reader/UnitReading.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"

namespace UnitAloud {
namespace {

// Timer slot 2 watches the speech service while it connects or reads (slots 0 and 1 are the frames
// and auto's, UnitReading's).
constexpr int kWatchSlot = 2;
constexpr std::int32_t kWatchInterval = 200;  // ms
// The mark: a speaker on a dark plate, as large as auto's and left of its place in the top-right
// corner.
constexpr int kMarkWidth = 26, kMarkHeight = 16, kMarkMargin = 8, kMarkGap = 4;

struct Aloud {
  bool on = false;
  bool failureSaid = false;  // a failure to connect was said: no other is until a connection is made
  std::set<std::string> noticesSaid;  // each notice is said once a run
};

Aloud aloud;

// The mark's pixels: a speaker (a box and its cone) with two waves around the cone's mouth, white on
// dark grey. Distances are kept in quarter pixels squared, from the middle of the cone's mouth.
Image::TBitmap MarkPicture() {
  Image::TBitmap mark;
  mark.SetSize(kMarkWidth, kMarkHeight);
  for (int y = 0; y < kMarkHeight; ++y) {
    std::uint8_t* row = Image::RowAddress(mark, y);
    for (int x = 0; x < kMarkWidth; ++x) {
      const int fromMiddle = std::abs(2 * y - (kMarkHeight - 1));  // twice the distance from the middle
      const bool box = x >= 5 && x <= 7 && fromMiddle <= 5;
      const bool cone = x >= 8 && x <= 12 && fromMiddle <= 5 + 2 * (x - 8);
      const int dx = x - 10;
      const int distance = 4 * dx * dx + fromMiddle * fromMiddle;
      const bool wave = (dx >= 4 && distance >= 100 && distance <= 160) || (dx >= 6 && distance >= 256 && distance <= 360);
      const std::uint8_t level = box || cone || wave ? 255 : 40;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = level;
    }
  }
  return mark;
}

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

void DrawMark() {
  if (!aloud.on || UnitHistory::IsOpen()) return;
  static const Image::TBitmap kMark = MarkPicture();
  Runtime::BitBlt(Runtime::PaintBox(), Runtime::kPictureWidth - 2 * kMarkWidth - kMarkMargin - kMarkGap, kMarkMargin,
                  kMarkWidth, kMarkHeight, kMark, 0, 0);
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

// reader/UnitReading.cpp -- the reader's reading of a story.
#include "reader/UnitReading.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "graphics/UnitOverlay.h"
#include "host/CodePage.h"
#include "host/Files.h"
#include "page/UnitCommon.h"
#include "reader/UnitAloud.h"
#include "reader/UnitBookmark.h"
#include "reader/UnitHistory.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"
#include "runtime/Messages.h"
#include "story/UnitStory.h"

namespace UnitReading {
namespace {

constexpr int kFrameSlot = 0;
constexpr int kAutoSlot = 1;
constexpr std::int32_t kFrameInterval = 100;  // ms between frames
// A page comes in through the dissolve in about ten frames (at once with still pictures); then the
// reader gets 1.5 s and the pace's milliseconds a character, a minute at the most.
constexpr int kComeInMs = 1000;
constexpr int kAutoBaseMs = 1500;
constexpr int kMaxAutoDelayMs = 60000;
// While the page is being read aloud, the turn is put off by this much at a time.
constexpr std::int32_t kReadingCheckMs = 250;
// The steps ahead of the page reached whose pictures are read ahead.
constexpr int kReadAheadSteps = 12;

struct Reading {
  bool still = false;
  bool covered = false;  // the window's controls cover the picture
  bool autoOn = false;
  bool autoSlotUsed = false;  // timer slot 1 exists: it is set, also to disarm it, from then on
};

Reading reading;

// The marks of pages turning by themselves and of reading aloud, where they are on.
void DrawMarks() {
  if (!UnitHistory::IsOpen()) UnitOverlay::ShowMarks(reading.autoOn, UnitAloud::AloudOn());
}

void RenderFrameWithMarks() {
  UnitBmp::RenderFrame();
  DrawMarks();
}

// Timer slot 0: frames every 100 ms unless pictures stand still or the story so far is up; with the
// marks while pages turn by themselves or are read aloud.
void ArmFrames() {
  const bool frames = !reading.still && !UnitHistory::IsOpen();
  MyTime::SetTimerSlot(kFrameSlot, frames ? kFrameInterval : 0,
                       reading.autoOn || UnitAloud::AloudOn() ? RenderFrameWithMarks : UnitBmp::RenderFrame);
}

void AutoTurn();

// Timer slot 1: the next page's turn, while pages turn by themselves and nothing covers the page
// (the story so far, the window's controls).
void ArmAuto() {
  if (!reading.autoOn && !reading.autoSlotUsed) return;
  reading.autoSlotUsed = true;
  const bool waiting = reading.autoOn && !UnitHistory::IsOpen() && !reading.covered;
  MyTime::SetTimerSlot(kAutoSlot, waiting ? AutoDelay() : 0, AutoTurn);
}

// A box came on the way of a turn: the frame loop counts the slot's wait from before the box, so the
// page's whole wait is armed on the first pass after the box has been closed.
void WaitAfterBox() {
  MyTime::SetTimerSlot(kAutoSlot, 1, [] { ArmAuto(); });
}

bool TurnsAPage(Runtime::ReaderAction action) {
  return action == Runtime::ReaderAction::turnPage || action == Runtime::ReaderAction::backPage;
}

void StopAuto() {
  reading.autoOn = false;
  Runtime::AutoTurning(false);
  ArmAuto();
  ArmFrames();
  if (!UnitHistory::IsOpen()) {
    UnitBmp::ShowScreen();
    DrawMarks();
  }
}

// A page turned by itself. A box on the way (a picture that cannot be loaded, a fourth line, an
// error) holds the turning while it is up; the story's last page stops it, and waits for the
// reader's click to end the story.
void AutoTurn() {
  if (UnitAloud::PageBeingRead()) {
    MyTime::SetTimerSlot(kAutoSlot, kReadingCheckMs, AutoTurn);
    return;
  }
  const int boxes = Runtime::BoxesShown();
  if (!UnitStory::StoryEnded()) {
    try {
      TurnPage();
    } catch (...) {
      // The error box shows once this has returned.
      WaitAfterBox();
      throw;
    }
  }
  if (UnitStory::StoryEnded()) {
    StopAuto();
  } else if (Runtime::BoxesShown() != boxes) {
    WaitAfterBox();
  } else {
    ArmAuto();
  }
}

void OpenHistory() {
  UnitHistory::Open();
  ArmFrames();
  ArmAuto();
}

void CloseHistory() {
  UnitHistory::Close();
  ArmFrames();
  ArmAuto();
  DrawMarks();
}

// Characters of the page's text as it shows.
int PageCharacters() {
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  int characters = 0;
  for (int i = 0; i < text.count; ++i) {
    const std::string& line = text.lines[static_cast<std::size_t>(i)];
    for (std::size_t at = 0; at < line.size(); at += Host::CharacterLength(line, at)) ++characters;
  }
  return characters;
}

}  // namespace

void StartFrames(bool still) {
  reading.still = still;
  ArmFrames();
}

void SetStillPictures(bool still) {
  if (still == reading.still) return;
  reading.still = still;
  ArmFrames();
  ArmAuto();
  if (!UnitHistory::IsOpen()) ShowStillPage();
}

void ShowStillPage() {
  if (!reading.still) return;
  UnitBmp::ShowPageAtOnce();
  DrawMarks();
}

void Click(int x, int y) {
  if (Runtime::PressAction(Mode()) == Runtime::ReaderAction::closeHistory) {
    const int page = UnitHistory::PageAt(x, y);
    CloseHistory();
    GoToPage(page);
  } else if (reading.autoOn) {
    StopAuto();
  } else {
    TurnPage();
  }
}

bool StopsAuto(Runtime::ReaderAction action) {
  if (!reading.autoOn || (action != Runtime::ReaderAction::none && !TurnsAPage(action))) return false;
  StopAuto();
  return true;
}

void Act(Runtime::ReaderAction action, int page) {
  using Runtime::ReaderAction;
  // A page turned either way by the wheel, a swipe or the window's controls stops pages that turn by
  // themselves instead, as a key or a click does.
  if (reading.autoOn && TurnsAPage(action)) {
    StopAuto();
    return;
  }
  const int screen = UnitHistory::RowsInView() - 1;
  switch (action) {
    case ReaderAction::turnPage: TurnPage(); break;
    case ReaderAction::backPage: BackPage(); break;
    case ReaderAction::openHistory: OpenHistory(); break;
    case ReaderAction::toggleAuto: ToggleAuto(); break;
    case ReaderAction::scrollUp: UnitHistory::Scroll(-1); break;
    case ReaderAction::scrollDown: UnitHistory::Scroll(1); break;
    case ReaderAction::scrollDownOrClose:
      if (!UnitHistory::Scroll(1)) CloseHistory();
      break;
    case ReaderAction::pageUp: UnitHistory::Scroll(-screen); break;
    case ReaderAction::pageDown: UnitHistory::Scroll(screen); break;
    case ReaderAction::closeHistory: CloseHistory(); break;
    case ReaderAction::chooseEarlierPage: UnitHistory::ChoosePage(-1); break;
    case ReaderAction::chooseLaterPage: UnitHistory::ChoosePage(1); break;
    case ReaderAction::goToPage:
      if (page == 0) page = UnitHistory::ChosenPage();
      if (UnitHistory::IsOpen()) CloseHistory();
      GoToPage(page);
      break;
    case ReaderAction::toggleReadAloud:
      UnitAloud::ToggleAloud();
      ShowMarks();
      break;
    case ReaderAction::toggleFullscreen:
    case ReaderAction::none: break;
  }
}

Runtime::ReaderMode Mode() { return UnitHistory::IsOpen() ? Runtime::ReaderMode::history : Runtime::ReaderMode::reading; }

Runtime::ReaderListener& Listener() {
  class Reader : public Runtime::ReaderListener {
   public:
    Runtime::ReaderMode Mode() override { return UnitReading::Mode(); }
    bool UsesUpKey(Runtime::ReaderAction action) override { return StopsAuto(action); }
    void Act(Runtime::ReaderAction action, int page) override { UnitReading::Act(action, page); }
    void PictureCoveredChanged(bool covered) override { SetPictureCovered(covered); }
  };
  static Reader reader;
  return reader;
}

void TurnPage() {
  // A new page: a frame that fails on it shows its box again.
  MyTime::ForgetFailure();
  // The page is turned even when its step fails: the place is kept and a still page shown either way.
  try {
    UnitStory::AdvanceStory();
  } catch (...) {
    UnitBookmark::RecordPlace();
    ShowStillPage();
    throw;
  }
  UnitBookmark::RecordPlace();
  ShowStillPage();
  UnitAloud::PageShown();
  ReadAhead();
}

void GoToPage(int page) {
  if (page < 1 || page > UnitStory::PageNumber()) return;
  if (reading.autoOn) StopAuto();
  MyTime::ForgetFailure();
  UnitStory::ShowPageAgain(page);
  UnitBookmark::RecordPlace();
  ShowStillPage();
  UnitAloud::PageShown();
  ReadAhead();
}

void ReadAhead() {
  std::vector<std::string> paths;
  for (const std::string& name : UnitStory::UpcomingPictures(kReadAheadSteps)) paths.push_back(UnitBmp::PicturePath(name));
  Host::ReadAhead(paths);
}

void BackPage() { GoToPage(UnitStory::PageNumber() - 1); }

void ToggleAuto() {
  if (reading.autoOn) {
    StopAuto();
    return;
  }
  reading.autoOn = true;
  Runtime::AutoTurning(true);
  ArmFrames();
  ArmAuto();
  DrawMarks();
}

bool AutoOn() { return reading.autoOn; }

int AutoDelay() {
  const long long delay = (reading.still ? 0 : kComeInMs) + kAutoBaseMs +
                          static_cast<long long>(std::max(0, Runtime::AutoPace())) * PageCharacters();
  return static_cast<int>(std::min<long long>(delay, kMaxAutoDelayMs));
}

void ShowMarks() {
  ArmFrames();
  if (UnitHistory::IsOpen()) return;
  if (reading.still) UnitBmp::ShowScreen();
  DrawMarks();
}

void SetPictureCovered(bool covered) {
  if (covered == reading.covered) return;
  reading.covered = covered;
  ArmAuto();
}

void ResetReading() {
  reading = Reading();
  UnitHistory::ResetHistory();
  UnitAloud::ResetAloud();
}

}  // namespace UnitReading

// app/UnitForm.cpp -- the main window TFormMain.
#include "app/UnitForm.h"

#include <string>

#include "reader/UnitBookmark.h"
#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Process.h"
#include "host/Random.h"
#include "runtime/FormLayout.h"
#include "sound/MyMidi.h"
#include "sound/MyWave.h"
#include "story/UnitStory.h"

namespace UnitForm {
namespace {

constexpr std::int32_t kFrameInterval = 100;  // ms between frames

// Timer slot 0's interval: every 100 ms, or none (the slot disarmed) while pictures stand still.
std::int32_t FrameInterval(bool still) { return still ? 0 : kFrameInterval; }

// While pictures stand still, the page shows when it is reached rather than through the frames.
void ShowStillPage(bool still) {
  if (still) UnitBmp::ShowPageAtOnce();
}

}  // namespace

void TFormMain::FormCreate() {
  Host::SeedRandom();
  Runtime::SetClientSize(Runtime::kPictureWidth, Runtime::kPictureHeight);
  // Centre the outer window (frame included); C++ division truncates toward zero, as div does.
  const Runtime::Size screen = Runtime::ScreenSize();
  const Runtime::Size window = Runtime::WindowSize();
  Runtime::SetWindowPosition((screen.width - window.width) / 2, (screen.height - window.height) / 2);
  MyTime::StartFrameLoop(*this);
  MyMidi::MidiInit();
  MyWave::WaveInit();
  still_ = Runtime::StillPictures();
  MyTime::SetTimerSlot(0, FrameInterval(still_), UnitBmp::RenderFrame);
  ShowPage(Runtime::Panel(), true);
  UnitBmp::CreateStageSurfaces();
  try {
    UnitStory::LoadStory();
    UnitBookmark::OpenPlace();
    UnitStory::ShowStartPage();
  } catch (...) {
    ShowStillPage(still_);
    throw;
  }
  ShowStillPage(still_);
}

void TFormMain::FormDestroy() {
  UnitBmp::FreeStageSurfaces();
  MyWave::WaveFree();
  MyMidi::MidiFree();
}

void TFormMain::WndProc(unsigned message) {
  if (message == Runtime::WM_FRAMELOOP) MyTime::RunFrameLoop();
}

void TFormMain::FormShortCut(int key, int shift, bool& handled) {
  (void)shift;
  if (Runtime::EntersMenuMode(key)) handled = true;
}

void TFormMain::PntMainMouseDown(Runtime::MouseButton button, int shift, int x, int y) {
  (void)button;
  (void)shift;
  (void)x;
  (void)y;
  TurnPage();
}

void TFormMain::FormReaderAction(Runtime::ReaderAction action) {
  if (action == Runtime::ReaderAction::turnPage) TurnPage();
}

void TFormMain::TurnPage() {
  // A new page: a frame that fails on it shows its box again.
  MyTime::ForgetFailure();
  // The page is turned even when its step fails: the place is kept and a still page shown either way.
  try {
    UnitStory::AdvanceStory();
  } catch (...) {
    UnitBookmark::RecordPlace();
    ShowStillPage(still_);
    throw;
  }
  UnitBookmark::RecordPlace();
  ShowStillPage(still_);
}

void TFormMain::FormStillPicturesChanged() {
  const bool still = Runtime::StillPictures();
  if (still == still_) return;
  still_ = still;
  MyTime::SetTimerSlot(0, FrameInterval(still_), UnitBmp::RenderFrame);
  ShowStillPage(still_);
}

void TFormMain::FormDropFile(const std::string& nativePath) {
  std::string error;
  if (Host::StartProgramAgain({nativePath}, error)) {
    Runtime::RequestQuit();
  } else {
    Runtime::ShowMessageBox(Host::Cp932(error), Runtime::Title());
  }
}

void TFormMain::showFPS() {
  const int frames = MyTime::SampleFrameRate();
  if (frames == -2) {
    Runtime::SetCaption("");
  } else if (frames != -1) {
    Runtime::SetCaption(std::to_string(frames) + "fps");
  }
}

void ShowPage(Runtime::TPanel& panel, bool visible) {
  panel.SetBounds(0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight);
  panel.SetVisible(visible);
}

}  // namespace UnitForm

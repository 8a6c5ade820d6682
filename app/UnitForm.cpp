// app/UnitForm.cpp -- the main window TFormMain.
#include "app/UnitForm.h"

#include <string>

#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Process.h"
#include "host/Random.h"
#include "reader/UnitBookmark.h"
#include "reader/UnitReading.h"
#include "runtime/FormLayout.h"
#include "sound/MyMidi.h"
#include "sound/MyWave.h"
#include "story/UnitStory.h"

namespace UnitForm {

void TFormMain::FormCreate() {
  Host::SeedRandom();
  Runtime::SetClientSize(Runtime::kPictureWidth, Runtime::kPictureHeight);
  // Centre the outer window (frame included); C++ division truncates toward zero, as div does.
  const Runtime::Size screen = Runtime::ScreenSize();
  const Runtime::Size window = Runtime::WindowSize();
  // With a 1920 x 1080 screen and a 616 x 439 window, the position is (652, 320); a window larger
  // than the screen gets a negative offset.
  Runtime::SetWindowPosition((screen.width - window.width) / 2, (screen.height - window.height) / 2);
  MyTime::StartFrameLoop(*this);
  MyMidi::MidiInit();
  MyWave::WaveInit();
  UnitReading::StartFrames(Runtime::StillPictures());
  Runtime::ListenForReader(&UnitReading::Listener());
  ShowPage(Runtime::Panel(), true);
  UnitBmp::CreateStageSurfaces();
  try {
    UnitStory::LoadStory();
    UnitBookmark::OpenPlace();
    UnitStory::ShowStartPage();
  } catch (...) {
    UnitReading::ShowStillPage();
    throw;
  }
  UnitReading::ShowStillPage();
  UnitReading::ReadAhead();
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
  // Only ever sets handled to true; other keys leave it as the caller passed it, and shift is
  // never consulted.
  if (Runtime::EntersMenuMode(key)) handled = true;
}

void TFormMain::PntMainMouseDown(Runtime::MouseButton button, int shift, int x, int y) {
  (void)button;
  (void)shift;
  // Button and shift are ignored; the click's picture coordinates go to UnitReading unchanged.
  UnitReading::Click(x, y);
}

void TFormMain::FormStillPicturesChanged() { UnitReading::SetStillPictures(Runtime::StillPictures()); }

void TFormMain::FormDropFile(const std::string& nativePath) {
  std::string error;
  // The dropped path becomes the only argument given to the new process.
  if (Host::StartProgramAgain({nativePath}, error)) {
    Runtime::RequestQuit();
  } else {
    Runtime::ShowMessageBox(Host::Cp932(error), Runtime::Title());
  }
}

void TFormMain::showFPS() {
  const int frames = MyTime::SampleFrameRate();
  // -2 blanks the caption and -1 leaves it as it was; any other count, say 30, shows "30fps".
  if (frames == -2) {
    Runtime::SetCaption("");
  } else if (frames != -1) {
    Runtime::SetCaption(std::to_string(frames) + "fps");
  }
}

void ShowPage(Runtime::TPanel& panel, bool visible) {
  // The panel always goes to the origin at the picture size, whatever its bounds were before.
  panel.SetBounds(0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight);
  panel.SetVisible(visible);
}

}  // namespace UnitForm

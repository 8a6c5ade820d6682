// app/UnitForm.cpp -- the main window TFormMain.
#include "app/UnitForm.h"

#include <string>

#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/FormLayout.h"
#include "host/Random.h"
#include "sound/MyMidi.h"
#include "sound/MyWave.h"
#include "story/UnitStory.h"

namespace UnitForm {
namespace {

constexpr int kClientWidth = Host::kPictureWidth;
constexpr int kClientHeight = Host::kPictureHeight;
constexpr std::int32_t kFrameInterval = 100;  // ms between frames

}  // namespace

void TFormMain::FormCreate() {
  Host::SeedRandom();
  Host::SetClientSize(kClientWidth, kClientHeight);
  // Centre the outer window (frame included); C++ division truncates toward zero, as div does.
  const Host::Size screen = Host::ScreenSize();
  const Host::Size window = Host::WindowSize();
  Host::SetWindowPosition((screen.width - window.width) / 2, (screen.height - window.height) / 2);
  MyTime::StartFrameLoop(*this);
  MyMidi::MidiInit();
  MyWave::WaveInit();
  MyTime::SetTimerSlot(0, kFrameInterval, UnitBmp::RenderFrame);
  ShowPage(Host::Panel(), true);
  UnitBmp::CreateStageSurfaces();
  UnitStory::LoadStory();
  UnitStory::AdvanceStory();
}

void TFormMain::FormDestroy() {
  UnitBmp::FreeStageSurfaces();
  MyWave::WaveFree();
  MyMidi::MidiFree();
}

void TFormMain::WndProc(unsigned message) {
  if (message == Host::WM_FRAMELOOP) MyTime::RunFrameLoop();
}

void TFormMain::FormShortCut(int key, int shift, bool& handled) {
  (void)shift;
  if (key == Host::VK_MENU || key == Host::VK_F10) handled = true;
}

void TFormMain::PntMainMouseDown(Host::MouseButton button, int shift, int x, int y) {
  (void)button;
  (void)shift;
  (void)x;
  (void)y;
  // A new page: a frame that fails on it shows its box again.
  MyTime::ForgetFailure();
  UnitStory::AdvanceStory();
}

void TFormMain::showFPS() {
  const int frames = MyTime::SampleFrameRate();
  if (frames == -2) {
    Host::SetCaption("");
  } else if (frames != -1) {
    Host::SetCaption(std::to_string(frames) + "fps");
  }
}

void ShowPage(Host::TPanel& panel, bool visible) {
  panel.SetBounds(0, 0, kClientWidth, kClientHeight);
  panel.SetVisible(visible);
}

}  // namespace UnitForm

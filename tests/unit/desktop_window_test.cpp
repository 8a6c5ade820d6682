// The presentation the desktop windows share (runtime/DesktopWindow): the scale fitted at creation and
// when the desktop's scale changes, fullscreen and back, where clicks fall, through a window whose
// hooks record what they were asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/DesktopWindow.h"

namespace {

using Runtime::Point;
using Runtime::Size;

class RecordingWindow : public Runtime::DesktopWindow {
 public:
  using DesktopWindow::FitScale;
  using DesktopWindow::PictureAt;
  using DesktopWindow::RefitScale;
  using DesktopWindow::Scale;
  using DesktopWindow::ScaledClientArea;
  using DesktopWindow::SetFullscreen;
  using DesktopWindow::Shown;
  using DesktopWindow::WindowResized;

  std::vector<std::string> asked;  // the hooks' calls, in order
  bool switches = true;            // whether the window system can switch to fullscreen
  Size screen{1920, 1080};

  bool SwitchFullscreen(bool on) override {
    asked.push_back(on ? "fullscreen" : "window");
    return switches;
  }
  Size FullscreenSize() override { return screen; }
  void ResizeClientArea(Size pixels) override {
    asked.push_back("resize " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height));
  }
  void Repaint() override { ++repaints; }
  int repaints = 0;

  std::uint32_t Milliseconds() override { return 0; }
  bool PollEvent(Runtime::InputEvent&) override { return false; }
  void WaitEvent(std::uint32_t) override {}
  void ShowMessageBox(const std::string&, const std::string&, Runtime::BoxKind) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void CreateMainWindow(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  Size ClientSize() override { return {}; }
  Size OuterSize() override { return {}; }
  Size ScreenSize() override { return screen; }
  void SetPosition(int, int) override {}
  void ShowMainWindow() override {}
  void Present(const Image::TBitmap&, const Image::BlitArea&) override {}
  void StopWaveSound() override {}
};

// The scale a window opens at, and the one it takes when the desktop's changes (a monitor of another
// scale): the same fitting to the usable screen both times, and never against --scale or in fullscreen.
TEST(DesktopWindow, TheScaleIsFittedAtCreationAndWhenTheDesktopsChanges) {
  struct Case {
    const char* what;
    int asked;
    int desktop;
    Size usable;
    int opens;
    int newDesktop;
    Size newUsable;
    int becomes;  // 0: stays
  };
  const Case cases[] = {
      {"the desktop's scale", 0, 2, {2560, 1400}, 2, 1, {1920, 1040}, 1},
      {"a monitor of scale 3 that holds 2", 0, 1, {1600, 1200}, 1, 3, {1600, 1200}, 2},
      {"as far as the screen holds it", 0, 3, {1366, 850}, 2, 2, {1366, 850}, 0},
      {"an unknown screen takes the scale as it is", 0, 1, {0, 0}, 1, 3, {0, 0}, 3},
      {"--scale stays", 2, 1, {2560, 1400}, 2, 1, {2560, 1400}, 0},
      {"--scale too large is reduced", 4, 1, {1920, 1040}, 2, 4, {4000, 3000}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow window;
    window.SetPresentation({c.asked, false});
    window.FitScale(c.desktop, c.usable);
    EXPECT_EQ(window.Scale(), c.opens);
    EXPECT_EQ(window.RefitScale(c.newDesktop, c.newUsable), c.becomes != 0);
    EXPECT_EQ(window.Scale(), c.becomes != 0 ? c.becomes : c.opens);
    window.SetClientSize(600, 400);
    const int scale = window.Scale();
    EXPECT_EQ(window.asked.back(), "resize " + std::to_string(600 * scale) + "x" + std::to_string(400 * scale));
  }
  // In fullscreen the window keeps its scale for when it goes back.
  RecordingWindow window;
  window.FitScale(1, {1600, 1200});
  window.SetFullscreen(true);
  EXPECT_FALSE(window.RefitScale(2, {1600, 1200}));
  EXPECT_EQ(window.Scale(), 1);
}

// F11 switches to the largest whole scale the screen holds, centred on it, where a click anywhere
// counts; the window comes back at its own scale and size, where a click beside the picture is none.
TEST(DesktopWindow, FullscreenAndBack) {
  RecordingWindow window;
  window.FitScale(2, {2560, 1400});
  window.SetClientSize(600, 400);
  window.SetPanel(0, 0, 600, 400, true);
  ASSERT_EQ(window.PictureAt({1300, 10}), std::nullopt);

  ASSERT_TRUE(window.TakeAction(Runtime::ReaderAction::toggleFullscreen));
  EXPECT_EQ(window.Shown().scale, 2);
  EXPECT_EQ(window.Shown().origin.x, (1920 - 1200) / 2);
  EXPECT_EQ(window.Shown().origin.y, (1080 - 800) / 2);
  const std::optional<Point> corner = window.PictureAt({1919, 0});
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->x, 599);
  EXPECT_EQ(corner->y, 0);

  // A new client size in fullscreen resizes nothing and is placed on the screen; so is a new screen.
  window.asked.clear();
  window.SetClientSize(300, 200);
  EXPECT_TRUE(window.asked.empty());
  EXPECT_EQ(window.Shown().scale, 5);
  window.SetClientSize(600, 400);
  window.screen = {1280, 1024};
  window.WindowResized();
  EXPECT_EQ(window.Shown().scale, 2);
  EXPECT_EQ(window.Shown().origin.x, 40);

  ASSERT_TRUE(window.TakeAction(Runtime::ReaderAction::toggleFullscreen));
  EXPECT_EQ(window.asked, (std::vector<std::string>{"window", "resize 1200x800"}));
  EXPECT_EQ(window.Shown().origin.x, 0);
  EXPECT_EQ(window.PictureAt({1300, 10}), std::nullopt);
  EXPECT_FALSE(window.TakeAction(Runtime::ReaderAction::turnPage));

  // A window system that cannot switch leaves the window as it is.
  window.switches = false;
  window.TakeAction(Runtime::ReaderAction::toggleFullscreen);
  EXPECT_EQ(window.Shown().scale, 2);
  EXPECT_EQ(window.PictureAt({1300, 10}), std::nullopt);
}

// Fullscreen asked for on the command line takes effect once the window shows.
TEST(DesktopWindow, FullscreenAskedForShowsWithTheWindow) {
  class Shown : public RecordingWindow {
   public:
    void ShowMainWindow() override { ShowAsAsked(); }
  } window;
  window.SetPresentation({0, true});
  window.FitScale(1, {1920, 1040});
  EXPECT_TRUE(window.asked.empty());
  window.ShowMainWindow();
  EXPECT_EQ(window.asked, (std::vector<std::string>{"fullscreen"}));
}

}  // namespace

// runtime/DesktopWindow.cpp -- the presentation state the desktop window backends share.
#include "runtime/DesktopWindow.h"

namespace Runtime {

// Only the fullscreen toggle is taken here; false leaves any other action to the caller.
bool DesktopWindow::TakeAction(ReaderAction action) {
  if (action != ReaderAction::toggleFullscreen) return false;
  SetFullscreen(!fullscreen_);
  return true;
}

void DesktopWindow::SetClientSize(int width, int height) {
  client_ = {width, height};
  // In fullscreen the window keeps the screen's size, so only the picture's placement is computed
  // again; the new client size reaches the window when it leaves fullscreen.
  if (fullscreen_) {
    fullscreenPlacement_ = FullscreenPlacement(FullscreenSize(), client_);
  } else {
    ResizeClientArea(ScaledClientArea());
  }
  Repaint();
}

void DesktopWindow::SetPanel(int left, int top, int width, int height, bool visible) {
  panel_ = {left, top, width, height};
  panelVisible_ = visible;
  Repaint();
}

void DesktopWindow::FitScale(int desktopScale, Size usable) {
  // When a scale was asked for, WindowScale gets 1 in place of the desktop's scale.
  scale_ = WindowScale(asked_.scale, asked_.scale > 0 ? 1 : desktopScale, usable);
}

bool DesktopWindow::RefitScale(int desktopScale, Size usable) {
  if (asked_.scale > 0 || fullscreen_) return false;
  const int scale = FittingScale(desktopScale, usable);
  if (scale == scale_) return false;
  scale_ = scale;
  Repaint();
  return true;
}

void DesktopWindow::WindowResized() {
  if (fullscreen_) fullscreenPlacement_ = FullscreenPlacement(FullscreenSize(), client_);
  Repaint();
}

void DesktopWindow::ShowAsAsked() {
  if (asked_.fullscreen) SetFullscreen(true);
}

void DesktopWindow::SetFullscreen(bool on) {
  // A request for the current state, or a switch the window system refuses, changes nothing, so
  // fullscreen_ changes only after a switch that worked.
  if (on == fullscreen_ || !SwitchFullscreen(on)) return;
  fullscreen_ = on;
  if (on) {
    fullscreenPlacement_ = FullscreenPlacement(FullscreenSize(), client_);
  } else {
    // Leaving fullscreen, the window takes any client size set meanwhile, at its scale.
    ResizeClientArea(ScaledClientArea());
  }
  Repaint();
}

}  // namespace Runtime

// runtime/DesktopWindow.h -- what the desktop window backends (SDL2, Win32) share: how the picture
// reaches the screen, kept once as state (the scale, fullscreen and where the picture lies there, the
// client area's size, the panel, which clicks count) with the fitting that sets it, and the reader's
// fullscreen action. A backend translates its events and draws where this says; it answers only the
// hooks below, which carry a change out in its window system.
#pragma once

#include <optional>

#include "runtime/Backend.h"
#include "runtime/FormLayout.h"
#include "runtime/Presentation.h"

namespace Runtime {

class DesktopWindow : public Backend, public ReaderWindow {
 public:
  ReaderWindow& ReaderFeatures() final { return *this; }
  void SetPresentation(const Presentation& presentation) final { asked_ = presentation; }
  // F11 and Alt+Enter: fullscreen or the window.
  bool TakeAction(ReaderAction action) final;
  // In picture pixels. The window takes it at its scale; fullscreen keeps the screen's size, and the
  // window takes it when it leaves fullscreen.
  void SetClientSize(int width, int height) final;
  void SetPanel(int left, int top, int width, int height, bool visible) final;

 protected:
  // The window system's side of fullscreen: the window fills its screen (on) or goes back to where it
  // was. False when it could not; the window stays as it is.
  virtual bool SwitchFullscreen(bool on) = 0;
  // In fullscreen: the size of the screen the window fills, in its pixels.
  virtual Size FullscreenSize() = 0;
  // The client area takes this many screen pixels (in a window, not fullscreen).
  virtual void ResizeClientArea(Size pixels) = 0;
  // Where the picture lies or what is around it has changed: the window paints its background again.
  virtual void Repaint() = 0;

  // The window's scale at its creation: the one asked for (--scale), else the desktop's, as far as
  // the usable part of its screen holds the picture (WindowScale).
  void FitScale(int desktopScale, Size usable);
  // The desktop's scale has changed (the window went to another monitor, the monitor's scale was
  // changed): the window takes the new one, fitted as at its creation, unless a scale was asked for or
  // it is fullscreen. True when its scale changed; the backend then sizes the window
  // (ScaledClientArea).
  bool RefitScale(int desktopScale, Size usable);
  // The window has taken a new size (in fullscreen: the screen's): the picture is placed again, and the
  // background painted again.
  void WindowResized();
  // Fullscreen, where it was asked for, once the window shows.
  void ShowAsAsked();
  void SetFullscreen(bool on);

  int Scale() const { return scale_; }
  bool Fullscreen() const { return fullscreen_; }
  // The client area's size in picture pixels, and in screen pixels at the window's scale.
  Size ClientArea() const { return client_; }
  Size ScaledClientArea() const { return {client_.width * scale_, client_.height * scale_}; }
  // Where the client area lies in the window and at which scale: the window's own, or in fullscreen
  // the largest whole scale that fits the screen, centred on it.
  Placement Shown() const { return fullscreen_ ? fullscreenPlacement_ : WindowPlacement(scale_); }
  bool PanelVisible() const { return panelVisible_; }
  // The panel in picture pixels, and where it lies in the window's pixels.
  const Area& PanelArea() const { return panel_; }
  Area PanelOnScreen() const { return PanelInWindow(Shown(), panel_); }
  // The picture point a click at a window point falls on: in fullscreen a click anywhere counts, at the
  // picture's nearest point.
  std::optional<Point> PictureAt(Point window) const {
    return PicturePoint(Shown(), panel_, panelVisible_, window, fullscreen_);
  }

 private:
  Presentation asked_;
  int scale_ = 1;
  bool fullscreen_ = false;
  Placement fullscreenPlacement_;
  Size client_{kResourceClientWidth, kResourceClientHeight};
  Area panel_{kResourcePanelLeft, kResourcePanelTop, kPictureWidth, kPictureHeight};
  bool panelVisible_ = false;
};

}  // namespace Runtime

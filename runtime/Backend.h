// runtime/Backend.h -- what a window backend (SDL2, Win32, web or off-screen) provides to the application
// object; beside it, what the window does for the reader (ReaderWindow.h). Only the runtime and its
// backends see it: the units reach the window through Application.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "image/Bitmap.h"
#include "runtime/Messages.h"
#include "runtime/Presentation.h"
#include "runtime/ReaderInput.h"
#include "runtime/ReaderWindow.h"

namespace Runtime {

// An input event from the window system. Wheel: the mouse wheel turned (notches). Swipe: one finger
// swept across the picture (swipe). ReaderAction: an action of the reader's asked for by the
// window's own controls (the web page's menu). StillPicturesChanged: the reader's still-pictures
// choice changed (ReaderWindow::StillPictures has the new one). PictureCoveredChanged: the window's
// controls came over the picture or left it (ReaderWindow::PictureCovered says which).
struct InputEvent {
  enum class Type {
    MouseDown, KeyDown, Wheel, Swipe, ReaderAction, Close, Drop, StillPicturesChanged, PictureCoveredChanged
  } type = Type::Close;
  MouseButton button = MouseButton::mbLeft;
  int shift = 0;      // ShiftFlags
  int x = 0, y = 0;   // picture-area coordinates of a mouse event
  int key = 0;        // virtual-key code of a key event
  int notches = 0;    // a turn of the wheel: > 0 toward the reader (down), < 0 away (up)
  int swipe = 0;      // a swipe: < 0 toward the left, > 0 toward the right
  Runtime::ReaderAction action = Runtime::ReaderAction::none;  // what the window's controls asked for
  int page = 0;       // the page their goToPage names
  bool repeat = false;  // a key event of the key held down, repeating
  // A key event meant for the picture, whose reader keys act (ReaderInput.h): always on the desktop;
  // on the web page, only while the focus is on the picture or on nothing, not on a control.
  bool forReader = true;
  std::string path;   // what was dropped on the window (the first item), a file-system path
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds since some fixed start, 32 bits, wrapping.
  virtual std::uint32_t Milliseconds() = 0;
  // Takes the next input event without waiting; false when none is pending.
  virtual bool PollEvent(InputEvent& event) = 0;
  // The platform's own handling of a key-down that neither FormShortCut nor the reader's keys took
  // (PollEvent handed it out last). True when that asks to close the window: here Alt+F4, where the
  // window system may not do it; a platform that closes the window itself reports the close as an event.
  virtual bool DefaultKeyDown(const InputEvent& event) { return event.key == VK_F4 && (event.shift & ssAlt) != 0; }
  // Waits until an input event is pending or timeoutMs have passed (kWaitForever: no limit).
  virtual void WaitEvent(std::uint32_t timeoutMs) = 0;
  // Runs start-up's work before the main window exists (reading the story, which for a large
  // archive takes a while) and returns what it returns. A window system that hears of an ending
  // signal only between frames lets such a signal end the process at once meanwhile.
  virtual bool BeforeMainWindow(const std::function<bool()>& work) { return work(); }
  // A modal box with one OK button; text and caption are code page 932.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) = 0;
  // A modal box with Yes (the default, Return) and No (Escape); true for Yes. Text and caption are
  // code page 932.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // What the window does for the reader besides showing the picture; a window with nothing of its own
  // for the reader answers the plain one.
  virtual ReaderWindow& ReaderFeatures() {
    static ReaderWindow plain;
    return plain;
  }

  // How the main window shows the picture area, set before it is created. A window that scales keeps
  // its geometry in screen pixels but for the client area and the panel, which are in picture
  // pixels (each scale x scale screen pixels); mouse positions come back in picture pixels.
  virtual void SetPresentation(const Presentation& presentation) { (void)presentation; }
  // The main window: created hidden, shown when the application's message loop starts.
  virtual void CreateMainWindow(const std::string& caption) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual Size ClientSize() = 0;
  virtual Size OuterSize() = 0;
  virtual Size ScreenSize() = 0;
  virtual void SetPosition(int left, int top) = 0;
  virtual void ShowMainWindow() = 0;
  // The panel holding the picture area: position, size and visibility inside the client area.
  virtual void SetPanel(int left, int top, int width, int height, bool visible) = 0;
  // Copies an area of a 24-bit bitmap (already clipped to the bitmap and to the 600 x 400 paint
  // box) into the paint box at the area's corner and shows it: the one conversion of a frame into
  // what the window shows.
  virtual void Present(const Image::TBitmap& source, const Image::BlitArea& area) = 0;
  // Stops any waveform sound the program plays, at once.
  virtual void StopWaveSound() = 0;
};

// The backend the application runs on (InitializeApplication installed it).
Backend& CurrentBackend();

}  // namespace Runtime

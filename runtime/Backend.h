// runtime/Backend.h -- what a window backend (SDL2, Win32, web or off-screen) provides to the application
// object. Only the runtime and its backends see it: the units reach the window through Application.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "image/Bitmap.h"
#include "runtime/Application.h"
#include "runtime/Messages.h"

namespace Runtime {

// An input event from the window system. Wheel: the mouse wheel turned (notches). Swipe: one finger
// swept across the picture (swipe). ReaderAction: an action of the reader's asked for by the
// window's own controls (the web page's menu). StillPicturesChanged: the reader's still-pictures
// choice changed (Backend::StillPictures has the new one). PictureCoveredChanged: the window's
// controls came over the picture or left it (Backend::PictureCovered says which).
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
  // An action of the reader's that the window does itself (ReaderInput.h): fullscreen is always the
  // window's (one that cannot switch does nothing); the web page also shows its own history and reads
  // aloud itself. False for the actions the program does (they go to the form).
  virtual bool TakeAction(ReaderAction action) { return action == ReaderAction::toggleFullscreen; }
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
  // Milliseconds per character of a page's text that pages turning by themselves wait, beyond the
  // time the page takes to come in: the reader's choice of kAutoPaces where the window offers one.
  virtual int AutoPace() { return kAutoPaces[kNormalAutoPace].milliseconds; }
  // True while the page's text is being read aloud by the window (the web page's speech): pages that
  // turn by themselves wait until it has been read.
  virtual bool PageBeingRead() { return false; }
  // Pages have started or stopped turning by themselves: a window with controls of its own for them
  // follows (the web page's menu); a desktop window shows the program's mark only.
  virtual void AutoTurning(bool on) { (void)on; }
  // True while the reader asks for pictures that stand still (the web page's choice, or the
  // browser's reduced motion); a change is reported as a StillPicturesChanged event. The desktop
  // windows have no such choice.
  virtual bool StillPictures() { return false; }
  // True while the window's own controls cover the picture (the web page's menu, its story so far);
  // a change is reported as a PictureCoveredChanged event. The desktop windows have none.
  virtual bool PictureCovered() { return false; }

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
  // A page has been shown, with its number and text lines (cp932): a window that gives them to the
  // reader another way too takes them here; a window that shows only the picture does nothing.
  virtual void PageShown(int page, std::span<const std::string> lines) {
    (void)page;
    (void)lines;
  }
  // The story so far, its pages from `first` on (each its lines, cp932): a window that shows it itself
  // (the web page's own view) takes them and answers true; the others answer false, and the program
  // draws it in the picture.
  virtual bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) {
    (void)first;
    (void)pages;
    return false;
  }
  // Stops any waveform sound the program plays, at once.
  virtual void StopWaveSound() = 0;
};

// The backend the application runs on (InitializeApplication installed it).
Backend& CurrentBackend();

}  // namespace Runtime

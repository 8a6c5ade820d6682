// runtime/Application.h -- the application object: message pump, quit, message boxes, error box, clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/Bitmap.h"
#include "runtime/FormLayout.h"
#include "runtime/Messages.h"
#include "runtime/Presentation.h"
#include "runtime/ReaderInput.h"

namespace Runtime {

class Backend;

// The picture area of the main window (kPictureWidth x kPictureHeight). It keeps no pixels of its
// own: what is copied into it goes straight to the window backend, which shows it.
class TPaintBox {};

// The panel of the main window that holds the paint box (a child of the client area).
class TPanel {
 public:
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  void SetBounds(int left, int top, int width, int height);
  void SetVisible(bool visible);

 private:
  void Apply();

  // The form resource's panel, hidden (a new window has it so too).
  int left_ = kResourcePanelLeft, top_ = kResourcePanelTop, width_ = kPictureWidth, height_ = kPictureHeight;
  bool visible_ = false;
};

// The main window as the runtime sees it. The runtime calls each handler inside the error box.
class TForm {
 public:
  virtual ~TForm() = default;
  virtual void FormCreate() {}
  virtual void FormDestroy() {}
  // Messages posted with PostMessageA.
  virtual void WndProc(unsigned message) { (void)message; }
  // Every key-down passes here first; set handled to drop it.
  virtual void FormShortCut(int key, int shift, bool& handled) { (void)key; (void)shift; (void)handled; }
  virtual void PntMainMouseDown(MouseButton button, int shift, int x, int y) {
    (void)button; (void)shift; (void)x; (void)y;
  }
  // A file or folder dropped on the window (a file-system path).
  virtual void FormDropFile(const std::string& nativePath) { (void)nativePath; }
  // The reader's still-pictures choice changed (StillPictures() has the new one).
  virtual void FormStillPicturesChanged() {}
};

// Start-up: installs the backend and resets the application state (QuitRequested false, no
// posted messages, no form, no reader listening, the panel hidden). Tests call it again to start
// afresh.
void InitializeApplication(std::unique_ptr<Backend> backend);
// The program's start-up sequence: InitializeApplication with the backend, SetTitle; then, when
// ready() agrees (the player binds its MIDI library there), CreateForm. False, with no window,
// when ready() refused.
bool StartApplication(std::unique_ptr<Backend> backend, const std::string& title, TForm& form,
                      const std::function<bool()>& ready = {});
// The reader's side of the window's input (ReaderInput.h): the reader's keys, the wheel and the
// window's own controls go there. nullptr (as at start-up): they go nowhere.
void ListenForReader(ReaderListener* listener);
// Sets how the main window will show the picture area; before the form is created (StartApplication's
// ready() is the place).
void SetPresentation(const Presentation& presentation);
// The end: forgets the form and releases the backend (closing its window).
void FinalizeApplication();
// An exception no handler caught: a task-modal box captioned "アプリケーション エラー" with the
// message (UTF-8), or, with no window system to show it, one line on standard error.
void ShowApplicationError(const std::string& message);

void SetTitle(const std::string& title);  // cp932
const std::string& Title();

// Creates the main window for this form and runs FormCreate inside the error box.
void CreateForm(TForm& form);
// The application's message loop: shows the window, dispatches until QuitRequested (waiting while the
// queue is empty), then runs FormDestroy inside the error box. Returns the exit code (0).
int Run();

// Dispatches every pending message, then returns; never waits. Reading the quit request sets
// QuitRequested and the draining goes on.
void PumpMessages();
bool QuitRequested();
// Posts the quit request; QuitRequested stays false until a pump reads it.
void RequestQuit();
// Waits until a message is pending or timeoutMs have passed (kWaitForever: no limit).
void WaitForMessage(std::uint32_t timeoutMs);

// A modal box with one OK button (text and caption in cp932), bounded as BoxText bounds them.
void ShowMessageBox(const std::string& text, const std::string& caption);
// A modal box with Yes (the default) and No; true for Yes. Unseen, it answers Yes without a box.
bool AskYesNo(const std::string& text, const std::string& caption);
// Asks whether to continue a story at `page`: the window's own question where it has one
// (ReaderWindow::AskToContinue), else AskYesNo with text and caption; true to continue.
bool AskToContinue(int page, const std::string& text, const std::string& caption);
// How many boxes (message, error or question) have been shown since start-up: a reader's feature
// that must wait for a box compares it before and after.
int BoxesShown();
// The milliseconds per character that pages turning by themselves wait (ReaderWindow::AutoPace).
int AutoPace();
// True while the window reads the page's text aloud (ReaderWindow::PageBeingRead).
bool PageBeingRead();
// Tells the window that pages have started or stopped turning by themselves (ReaderWindow::AutoTurning).
void AutoTurning(bool on);
// Runs a handler; any exception escaping it ends the handler and is shown in the error box
// (caption: the title) with the message Host::ErrorMessage gives it.
void CallHandler(const std::function<void()>& handler);
void ShowErrorBox(const std::string& message);

// A page has been shown: its number (1 for the first) and its text lines (cp932), for a window that
// gives them to the reader another way too (the web page's live region). The desktop
// backends take no notice.
void PageShown(int page, std::span<const std::string> lines);

// The story so far, for a window that shows it itself (the web page): its pages from `first` on,
// each its lines (cp932). True when the window took them; false on the desktop, where the program
// draws the story so far in the picture.
bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages);

// True while the reader asks for pictures that stand still: each page shown at once, without the
// dissolve, and no frames while it stands. A choice of the web page's reader (or the browser's
// reduced motion); always false on the desktop. The form hears of a change (FormStillPicturesChanged).
bool StillPictures();

// True while the window covers the picture with its own controls (the web page's menu or its story
// so far): pages turning by themselves wait meanwhile. The reader hears of a change
// (ReaderListener::PictureCoveredChanged); the desktop windows cover nothing.
bool PictureCovered();

// While an object of this class lives, nothing reaches the reader: message boxes, the error box and
// PageShown do nothing. Start-up holds them back while it brings a story to its start page.
class Unseen {
 public:
  Unseen();
  ~Unseen();
  Unseen(const Unseen&) = delete;
  Unseen& operator=(const Unseen&) = delete;
};

// Queues a message for the form's WndProc.
void PostMessageA(TForm& form, unsigned message, int wParam, int lParam);

// Milliseconds since the backend's start, 32 bits, wrapping.
std::uint32_t timeGetTime();

// The main window's picture area, and copying into it, clipped to its 600 x 400 (which shows the
// result in the window).
TPaintBox& PaintBox();
void BitBlt(TPaintBox& destination, int x, int y, int width, int height, const Image::TBitmap& source, int sx,
            int sy, Image::TRasterOp op = Image::TRasterOp::SRCCOPY);

// Window properties used by the form.
void SetCaption(const std::string& caption);  // cp932
const std::string& Caption();
void SetClientSize(int width, int height);
Size ClientSize();
// The outer size including the frame the window manager adds (the client size where none does).
Size WindowSize();
Size ScreenSize();
void SetWindowPosition(int left, int top);
// The main window's panel (PageMain), initially hidden where the form resource places it.
TPanel& Panel();

}  // namespace Runtime

// runtime/Application.cpp -- the application object on top of a window backend.
#include "runtime/Application.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>

#include "host/CodePage.h"
#include "host/Errors.h"
#include "runtime/Backend.h"
#include "runtime/BoxText.h"

namespace Runtime {
namespace {

// A message PostMessageA queues for a form; DispatchOne hands it to that form's WndProc once Run
// has started the loop.
struct PostedMessage {
  TForm* form;
  unsigned message;
};

// One state for the whole process, which every function here reaches through State.
// InitializeApplication sets each field back. While unseen is above zero, boxes are neither shown
// nor counted, questions answer yes, and PageShown goes no further.
struct ApplicationState {
  std::unique_ptr<Backend> backend;
  std::string title;
  std::string caption;
  TForm* form = nullptr;
  ReaderListener* reader = nullptr;
  std::deque<PostedMessage> posted;
  bool quitPosted = false;
  bool quitRequested = false;
  bool running = false;  // the message loop runs: posted messages may be dispatched
  int unseen = 0;        // Unseen objects alive: nothing reaches the reader
  int boxes = 0;         // boxes shown
  WheelGestures wheel;
  TPaintBox* paintBox = nullptr;
  TPanel panel;
};

// Built on first use and kept until the program ends, so any call may reach it before
// InitializeApplication runs.
ApplicationState& State() {
  static ApplicationState state;
  return state;
}

// With no listener the mode is reading. A listener whose Mode throws gets the error box from
// CallHandler, and the mode stays reading.
ReaderMode ReaderModeNow() {
  ApplicationState& app = State();
  ReaderMode mode = ReaderMode::reading;
  if (app.reader != nullptr) CallHandler([&] { mode = app.reader->Mode(); });
  return mode;
}

// A reader's action: what the window does itself goes no further, the others go to the reader.
void Act(ReaderAction action, int page = 0) {
  ApplicationState& app = State();
  // Actions the backend takes itself (TakeAction returning true) never reach the reader, and
  // neither does none.
  if (action == ReaderAction::none || app.backend->ReaderFeatures().TakeAction(action)) return;
  if (app.reader != nullptr) CallHandler([&] { app.reader->Act(action, page); });
}

// A key-down FormShortCut left alone: the reader may use it up (whatever it was meant for); else it
// acts where it is meant for the picture, and a key of no action is the window system's.
void KeyDown(const InputEvent& event) {
  ApplicationState& app = State();
  const ReaderMode mode = ReaderModeNow();
  // The reader is asked first, with the key's action as a first press (repeat false). If UsesUpKey
  // says true, the key does nothing more: it is not acted on and is not handed to the window
  // system.
  if (app.reader != nullptr && ReaderPressed(event.key, event.shift)) {
    const ReaderAction meant = KeyAction(mode, event.key, event.shift, false);
    bool usedUp = false;
    CallHandler([&] { usedUp = app.reader->UsesUpKey(meant); });
    if (usedUp) return;
  }
  const ReaderAction action = event.forReader ? KeyAction(mode, event.key, event.shift, event.repeat) : ReaderAction::none;
  if (action != ReaderAction::none) {
    Act(action);
  } else if (app.backend->DefaultKeyDown(event)) {
    RequestQuit();
  }
}

void DispatchInput(const InputEvent& event) {
  ApplicationState& app = State();
  switch (event.type) {
    case InputEvent::Type::Close:
      RequestQuit();
      break;
    case InputEvent::Type::MouseDown:
      if (app.form != nullptr) {
        CallHandler([&] { app.form->PntMainMouseDown(event.button, event.shift, event.x, event.y); });
      }
      break;
    case InputEvent::Type::Drop:
      if (app.form != nullptr) CallHandler([&] { app.form->FormDropFile(event.path); });
      break;
    case InputEvent::Type::StillPicturesChanged:
      if (app.form != nullptr) CallHandler([&] { app.form->FormStillPicturesChanged(); });
      break;
    case InputEvent::Type::PictureCoveredChanged:
      if (app.reader != nullptr) CallHandler([&] { app.reader->PictureCoveredChanged(PictureCovered()); });
      break;
    case InputEvent::Type::KeyDown: {
      // A key pressed in the window's own controls (the web page's menu, its dialogs) is theirs: it
      // neither reaches the form nor stops pages turning by themselves.
      if (!event.forReader) break;
      bool handled = false;
      // FormShortCut sets handled. Only a key it leaves alone goes on to the reader and the key
      // table.
      if (app.form != nullptr) CallHandler([&] { app.form->FormShortCut(event.key, event.shift, handled); });
      if (!handled) KeyDown(event);
      break;
    }
    case InputEvent::Type::Wheel: {
      // The mode before and after the action are both passed on, so the wheel's gesture state sees
      // when the action itself changed the mode, as opening or closing the story so far does.
      const ReaderMode before = ReaderModeNow();
      const ReaderAction action = app.wheel.Action(before, event.notches, timeGetTime());
      Act(action);
      app.wheel.Acted(action, before, ReaderModeNow());
      break;
    }
    case InputEvent::Type::Swipe:
      Act(SwipeAction(ReaderModeNow(), event.swipe));
      break;
    case InputEvent::Type::ReaderAction:
      Act(event.action, event.page);
      break;
  }
}

// Takes one message: the quit request, a posted message or an input event.
bool DispatchOne() {
  ApplicationState& app = State();
  // A posted quit comes before posted messages and input. It becomes quitRequested, which ends
  // Run's loop, and it counts as a dispatched message.
  if (app.quitPosted) {
    app.quitPosted = false;
    app.quitRequested = true;
    return true;
  }
  // Posted messages wait while the loop is not running (during FormCreate, for one). They stay
  // queued in order and are taken one per call once Run starts.
  if (app.running && !app.posted.empty()) {
    PostedMessage message = app.posted.front();
    app.posted.pop_front();
    CallHandler([&] { message.form->WndProc(message.message); });
    return true;
  }
  InputEvent event;
  // False only when the backend has no event left and nothing else was pending, which ends
  // PumpMessages' loop.
  if (!app.backend->PollEvent(event)) return false;
  DispatchInput(event);
  return true;
}

}  // namespace

// Replaces the backend and sets every field back, so this can run again. The paint box is one
// static object shared by every run, while the panel is a fresh one.
void InitializeApplication(std::unique_ptr<Backend> backend) {
  ApplicationState& app = State();
  app.backend = std::move(backend);
  app.title.clear();
  app.caption.clear();
  app.form = nullptr;
  app.reader = nullptr;
  app.posted.clear();
  app.quitPosted = false;
  app.quitRequested = false;
  app.running = false;
  app.unseen = 0;
  app.boxes = 0;
  app.wheel = WheelGestures();
  static TPaintBox paintBox;
  app.paintBox = &paintBox;
  app.panel = TPanel();
}

bool StartApplication(std::unique_ptr<Backend> backend, const std::string& title, TForm& form,
                      const std::function<bool()>& ready) {
  InitializeApplication(std::move(backend));
  SetTitle(title);
  // A ready check is handed to the backend to run before the main window. If the backend returns
  // false, no window or form is created and the start reports failure.
  if (ready && !CurrentBackend().BeforeMainWindow(ready)) return false;
  CreateForm(form);
  return true;
}

void ListenForReader(ReaderListener* listener) { State().reader = listener; }

void SetPresentation(const Presentation& presentation) { CurrentBackend().SetPresentation(presentation); }

// The backend goes last. The title, caption and box count stay as they were.
void FinalizeApplication() {
  ApplicationState& app = State();
  app.form = nullptr;
  app.reader = nullptr;
  app.posted.clear();
  app.running = false;
  app.backend.reset();
}

Backend& CurrentBackend() {
  if (!State().backend) throw std::logic_error("the application has no backend");
  return *State().backend;
}

// The message is turned into code page 932 for the box. Without a backend, CurrentBackend throws
// logic_error, and the message goes to standard error instead.
void ShowApplicationError(const std::string& message) {
  try {
    CurrentBackend().ShowMessageBox(BoxText(Host::Cp932(message)), Host::Cp932("アプリケーション エラー"), BoxKind::Error);
  } catch (...) {
    // No backend to show it: standard error is all there is.
    std::fprintf(stderr, "vestrel: %s\n", Host::VisibleText(message, false).c_str());
  }
}

void SetTitle(const std::string& title) { State().title = title; }
const std::string& Title() { return State().title; }

void CreateForm(TForm& form) {
  ApplicationState& app = State();
  app.form = &form;
  app.caption = app.title;
  CurrentBackend().CreateMainWindow(app.caption);
  CallHandler([&] { form.FormCreate(); });
}

// Each pass dispatches everything pending, then waits. FormDestroy runs once, after the loop, with
// running already false so nothing posted is dispatched any more.
int Run() {
  ApplicationState& app = State();
  CurrentBackend().ShowMainWindow();
  app.running = true;
  while (!app.quitRequested) {
    PumpMessages();
    if (!app.quitRequested) WaitForMessage(kWaitForever);
  }
  app.running = false;
  if (app.form != nullptr) CallHandler([&] { app.form->FormDestroy(); });
  return 0;
}

void PumpMessages() {
  while (DispatchOne()) {
  }
}

bool QuitRequested() { return State().quitRequested; }

void RequestQuit() { State().quitPosted = true; }

void WaitForMessage(std::uint32_t timeoutMs) {
  ApplicationState& app = State();
  // Returns at once when DispatchOne would already find a quit or a posted message; blocking in
  // the backend then would leave them waiting for an unrelated event.
  if (app.quitPosted || (app.running && !app.posted.empty())) return;
  CurrentBackend().WaitEvent(timeoutMs);
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
  // Every box shown adds one to boxes. UnitReading compares BoxesShown before and after a turn to
  // learn that a box came on the way.
  if (State().unseen > 0) return;
  ++State().boxes;
  CurrentBackend().ShowMessageBox(BoxText(text), BoxText(caption), BoxKind::Message);
}

bool AskYesNo(const std::string& text, const std::string& caption) {
  // While unseen, the answer is yes, so the step that asked goes on without a box.
  if (State().unseen > 0) return true;
  ++State().boxes;
  return CurrentBackend().AskYesNo(BoxText(text), BoxText(caption));
}

bool AskToContinue(int page, const std::string& text, const std::string& caption) {
  if (State().unseen > 0) return true;
  // A backend that answers for itself is counted as a box shown. Without an answer, the question
  // falls back to a yes/no box, which counts once.
  if (const std::optional<bool> answer = CurrentBackend().ReaderFeatures().AskToContinue(page)) {
    ++State().boxes;
    return *answer;
  }
  return AskYesNo(text, caption);
}

int BoxesShown() { return State().boxes; }

int AutoPace() { return CurrentBackend().ReaderFeatures().AutoPace(); }

bool PageBeingRead() { return CurrentBackend().ReaderFeatures().PageBeingRead(); }

void AutoTurning(bool on) { CurrentBackend().ReaderFeatures().AutoTurning(on); }

void ShowErrorBox(const std::string& message) {
  if (State().unseen > 0) return;
  ++State().boxes;
  // The box's caption is the application's title, not the window's current caption.
  CurrentBackend().ShowMessageBox(BoxText(Host::ErrorBoxText(message)), BoxText(State().title), BoxKind::Error);
}

bool StillPictures() { return CurrentBackend().ReaderFeatures().StillPictures(); }

bool PictureCovered() { return CurrentBackend().ReaderFeatures().PictureCovered(); }

void PageShown(int page, std::span<const std::string> lines) {
  if (State().unseen > 0) return;
  CurrentBackend().ReaderFeatures().PageShown(page, lines);
}

// Unlike PageShown, this is not held back while unseen: the backend's answer decides whether
// UnitHistory opens its own history.
bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) {
  return CurrentBackend().ReaderFeatures().ShowStorySoFar(first, pages);
}

// Unseen objects may nest: the count only reaches zero again when the last one is destroyed.
Unseen::Unseen() { ++State().unseen; }

Unseen::~Unseen() { --State().unseen; }

void CallHandler(const std::function<void()>& handler) {
  // Whatever escapes a handler ends only that handler: the box says what went wrong, and the
  // program goes on dispatching.
  try {
    handler();
  } catch (...) {
    // Saying it may fail in turn (out of memory again, a box that cannot be shown): then one line
    // on standard error is all there is, and dispatching still goes on.
    try {
      ShowErrorBox(Host::ErrorMessage(std::current_exception()));
    } catch (...) {
      std::fputs("vestrel: an error could not be shown in a box\n", stderr);
    }
  }
}

// Only the form and the message number are kept, and the two int arguments are dropped. The form
// is held by pointer, so it must outlive its queued messages.
void PostMessageA(TForm& form, unsigned message, int, int) { State().posted.push_back({&form, message}); }

std::uint32_t timeGetTime() { return CurrentBackend().Milliseconds(); }

TPaintBox& PaintBox() { return *State().paintBox; }

// The area is clipped to the picture's size and to the source. When nothing of it remains, nothing
// is presented; the paint box and the raster op play no part.
void BitBlt(TPaintBox&, int x, int y, int width, int height, const Image::TBitmap& source, int sx, int sy, Image::TRasterOp) {
  const Image::BlitArea area = Image::ClipBlit(kPictureWidth, kPictureHeight, x, y, width, height, source.Width(),
                                 source.Height(), sx, sy);
  if (area.width > 0 && area.height > 0) CurrentBackend().Present(source, area);
}

void SetCaption(const std::string& caption) {
  State().caption = caption;
  CurrentBackend().SetCaption(caption);
}

const std::string& Caption() { return State().caption; }

void SetClientSize(int width, int height) { CurrentBackend().SetClientSize(width, height); }
Size ClientSize() { return CurrentBackend().ClientSize(); }
Size WindowSize() { return CurrentBackend().OuterSize(); }
Size ScreenSize() { return CurrentBackend().ScreenSize(); }
void SetWindowPosition(int left, int top) { CurrentBackend().SetPosition(left, top); }

TPanel& Panel() { return State().panel; }

// The bounds are kept in the panel and pushed to the backend at once.
void TPanel::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Apply();
}

void TPanel::SetVisible(bool visible) {
  visible_ = visible;
  Apply();
}

void TPanel::Apply() {
  // With no backend, the values stay only in the panel, and InitializeApplication later replaces
  // the panel with a fresh one.
  if (State().backend) State().backend->SetPanel(left_, top_, width_, height_, visible_);
}

}  // namespace Runtime

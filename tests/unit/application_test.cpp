// The application object on the off-screen backend: pump, quit, posted messages, error box, random.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Random.h"
#include "runtime/Application.h"
#include "tests/support/OffscreenTest.h"

namespace {

// A window that records what reaches it.
class RecordingForm : public Runtime::TForm {
 public:
  // Run at the end of FormCreate, after "create" is recorded, so a test can act inside the form's
  // creation.
  std::function<void()> onCreate;
  std::function<void()> onClick;
  // Shared with the fixture's RecordingReader, so form and reader calls appear in one list in the
  // order they came.
  std::vector<std::string> events;
  // What FormShortCut reports as handled.
  bool handleShortCuts = false;

  void FormCreate() override {
    events.push_back("create");
    if (onCreate) onCreate();
  }
  void FormDestroy() override { events.push_back("destroy"); }
  // Records whether the window was shown when the message came; shownAt must be set first, as
  // ApplicationTest::SetUp does, since calling an empty std::function throws.
  void WndProc(unsigned message) override {
    events.push_back("message " + std::to_string(message) + (shownAt() ? " shown" : " hidden"));
  }
  void FormShortCut(int key, int, bool& handled) override {
    events.push_back("key " + std::to_string(key));
    handled = handleShortCuts;
  }
  // The button is recorded as its number: "click 0" for the plain feeds here and "click 1" for
  // mbRight.
  void PntMainMouseDown(Runtime::MouseButton button, int, int, int) override {
    events.push_back("click " + std::to_string(static_cast<int>(button)));
    if (onClick) onClick();
  }
  void FormDropFile(const std::string& path) override { events.push_back("drop " + path); }

  std::function<bool()> shownAt;
};

// The reader's side, recording into the form's events what reaches it; it uses up the keys it is told to.
class RecordingReader : public Runtime::ReaderListener {
 public:
  // Holds a reference, so the vector must outlive the reader; the fixture declares form_ before
  // reader_, which makes that so.
  explicit RecordingReader(std::vector<std::string>& events) : events_(events) {}
  bool usesUpKeys = false;

  // Always reading, so the reading table decides what each key means.
  Runtime::ReaderMode Mode() override { return Runtime::ReaderMode::reading; }
  // Records each key the reader is asked about by its action's name; an action of none shows as an
  // empty name ("pressed ").
  bool UsesUpKey(Runtime::ReaderAction action) override {
    events_.push_back("pressed " + std::string(Runtime::ReaderActionName(action)));
    return usesUpKeys;
  }
  void Act(Runtime::ReaderAction action, int) override {
    events_.push_back("action " + std::string(Runtime::ReaderActionName(action)));
  }

 private:
  std::vector<std::string>& events_;
};

class ApplicationTest : public Testing::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    // The lambda reads backend_ when called, so the tests that call SetUp again per case see the
    // new backend.
    form_.shownAt = [this] { return backend_->WindowShown(); };
  }

  RecordingForm form_;
  RecordingReader reader_{form_.events};
};

// Events fed before one pump reach the form in the order fed.
TEST_F(ApplicationTest, ADropReachesTheFormWithItsPath) {
  Runtime::CreateForm(form_);
  backend_->FeedDrop("/stories/夜.zip");
  backend_->FeedClick();
  Runtime::PumpMessages();
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "drop /stories/夜.zip", "click 0"}));
}

TEST_F(ApplicationTest, PumpNeverWaits) {
  Runtime::CreateForm(form_);
  // The click is due at 500 ms, but the pump leaves the clock at 0, so the click stays queued.
  backend_->FeedClickAt(500);
  Runtime::PumpMessages();
  EXPECT_EQ(Runtime::timeGetTime(), 0u);
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create"}));
}

TEST_F(ApplicationTest, QuitIsReadByThePumpAndDrainingGoesOn) {
  Runtime::CreateForm(form_);
  // The request is only recorded; the pump reads it and still dispatches the right click queued in
  // the same pass.
  Runtime::RequestQuit();
  EXPECT_FALSE(Runtime::QuitRequested());  // code after the call keeps running
  backend_->FeedClick(Runtime::MouseButton::mbRight);
  Runtime::PumpMessages();
  EXPECT_TRUE(Runtime::QuitRequested());
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "click 1"}));
}

TEST_F(ApplicationTest, PostedMessageWaitsForTheHostLoop) {
  // A box and a pump inside FormCreate must not dispatch the posted message.
  form_.onCreate = [this] {
    Runtime::PostMessageA(form_, Runtime::WM_FRAMELOOP, 0, 0);
    Runtime::ShowMessageBox("note", "caption");
    Runtime::PumpMessages();
  };
  Runtime::CreateForm(form_);
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create"}));
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "message 1034 shown", "destroy"}));
}

TEST_F(ApplicationTest, CloseEndsTheLoopAndDestroysTheFormOnce) {
  Runtime::CreateForm(form_);
  // Run moves the clock to each fed time: the click at 100 is handled, the close at 200 ends the
  // loop, and the click at 300 is never dispatched.
  backend_->FeedClickAt(100);
  backend_->FeedCloseAt(200);
  backend_->FeedClickAt(300);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "click 0", "destroy"}));
  EXPECT_EQ(Runtime::timeGetTime(), 200u);
}

TEST_F(ApplicationTest, AltF4ClosesUnlessTheFormHandlesIt) {
  struct Case {
    int key;
    int shift;
    bool handledByForm;
    bool quits;
  };
  // Alt+F4 quits with or without Shift unless FormShortCut handles it; F4 without Alt or with
  // Ctrl, and Alt alone, do not.
  const Case cases[] = {
      {Runtime::VK_F4, Runtime::ssAlt, false, true},
      {Runtime::VK_F4, Runtime::ssAlt | Runtime::ssShift, false, true},
      {Runtime::VK_F4, Runtime::ssAlt, true, false},
      {Runtime::VK_F4, 0, false, false},
      {Runtime::VK_F4, Runtime::ssCtrl, false, false},
      {Runtime::VK_MENU, Runtime::ssAlt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " shift " << c.shift << " handled " << c.handledByForm);
    // A fresh application per case; form_ stays the same object and its events are not compared
    // here.
    SetUp();
    form_.handleShortCuts = c.handledByForm;
    Runtime::CreateForm(form_);
    backend_->FeedKey(c.key, c.shift);
    Runtime::PumpMessages();
    EXPECT_EQ(Runtime::QuitRequested(), c.quits);
  }
}

// A key-down passes FormShortCut first. One it leaves alone that the reader pressed (no shift key
// alone, none with Alt) reaches the reader with the action the key has, which may use it up; else it
// acts as the reader's key table says, when it is meant for the picture and not the key held down; the
// window's own keys go to it. A key meant for the window's own controls reaches no one.
TEST_F(ApplicationTest, KeysReachTheReaderAsTheTableSays) {
  struct Case {
    const char* what;
    int key;
    int shift;
    bool repeat;
    bool forReader;
    bool handledByForm;
    bool usedUp;
    std::vector<std::string> events;
  };
  // FormShortCut records the key's number, so the expected lines are built from the same constants
  // the cases feed.
  const std::string space = "key " + std::to_string(Runtime::VK_SPACE);
  const std::string enter = "key " + std::to_string(Runtime::VK_RETURN);
  // A held key is asked about but not acted on; a lone Shift, Tab and Alt keys stop after
  // FormShortCut; F11 is asked about but left to the window.
  const Case cases[] = {
      {"Space turns the page", Runtime::VK_SPACE, 0, false, true, false, false, {space, "pressed turnPage", "action turnPage"}},
      {"Shift makes no difference", Runtime::VK_SPACE, Runtime::ssShift, false, true, false, false,
       {space, "pressed turnPage", "action turnPage"}},
      {"held down it acts once", Runtime::VK_SPACE, 0, true, true, false, false, {space, "pressed turnPage"}},
      {"a key meant for the page's controls", Runtime::VK_SPACE, 0, false, false, false, false, {}},
      {"a key the form took", Runtime::VK_SPACE, 0, false, true, true, false, {space}},
      {"a key the reader used up", Runtime::VK_SPACE, 0, false, true, false, true, {space, "pressed turnPage"}},
      {"Alt+Space is the window system's", Runtime::VK_SPACE, Runtime::ssAlt, false, true, false, true, {space}},
      {"Shift alone", Runtime::VK_SHIFT, Runtime::ssShift, false, true, false, true, {"key 16"}},
      {"Tab goes to the window's controls", Runtime::VK_TAB, 0, false, true, false, true, {"key 9"}},
      {"Alt+Enter is the window's fullscreen", Runtime::VK_RETURN, Runtime::ssAlt, false, true, false, false, {enter}},
      {"F11 too, pressed by the reader", Runtime::VK_F11, 0, false, true, false, false, {"key 122", "pressed toggleFullscreen"}},
      {"a key of no meaning", 'B', 0, false, true, false, false, {"key 66", "pressed "}},
      {"Ctrl+A means nothing", 'A', Runtime::ssCtrl, false, true, false, false, {"key 65", "pressed "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Cleared so only this case's events are compared.
    form_.events.clear();
    form_.handleShortCuts = c.handledByForm;
    reader_.usesUpKeys = c.usedUp;
    Runtime::CreateForm(form_);
    Runtime::ListenForReader(&reader_);
    Runtime::InputEvent event;
    event.type = Runtime::InputEvent::Type::KeyDown;
    event.key = c.key;
    event.shift = c.shift;
    event.repeat = c.repeat;
    // A key not for the reader reaches neither FormShortCut nor the reader, so the list stays at
    // "create".
    event.forReader = c.forReader;
    backend_->Feed(event);
    Runtime::PumpMessages();
    std::vector<std::string> expected{"create"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(form_.events, expected);
    // No key here, Alt+Enter included, ends the program.
    EXPECT_FALSE(Runtime::QuitRequested());
  }
}

// KeyAction, WheelAction, SwipeAction and PressAction are called with no application, as functions
// of mode and input alone.
TEST(ReaderInput, EveryReaderKeyAndItsAction) {
  using Runtime::ReaderAction;
  using Runtime::ReaderMode;
  struct Case {
    ReaderMode mode;
    int key;
    int shift;
    ReaderAction action;
    bool repeats;  // a held key acts again
  };
  const ReaderMode reading = ReaderMode::reading, history = ReaderMode::history;
  // In reading, Ctrl turns Right into no action but leaves F11 alone; in history, only scrolling,
  // paging and choosing a page repeat when held.
  const Case cases[] = {
      {reading, Runtime::VK_SPACE, 0, ReaderAction::turnPage, false},
      {reading, Runtime::VK_RETURN, 0, ReaderAction::turnPage, false},
      {reading, Runtime::VK_RIGHT, 0, ReaderAction::turnPage, false},
      {reading, Runtime::VK_NEXT, 0, ReaderAction::turnPage, false},
      {reading, Runtime::VK_RIGHT, Runtime::ssCtrl, ReaderAction::none, false},
      {reading, Runtime::VK_LEFT, 0, ReaderAction::backPage, false},
      {reading, Runtime::VK_PRIOR, Runtime::ssShift, ReaderAction::backPage, false},
      {reading, Runtime::VK_BACK, 0, ReaderAction::backPage, false},
      {reading, Runtime::VK_UP, 0, ReaderAction::openHistory, false},
      {reading, 'H', 0, ReaderAction::openHistory, false},
      {reading, 'A', 0, ReaderAction::toggleAuto, false},
      {reading, 'V', 0, ReaderAction::toggleReadAloud, false},
      {reading, Runtime::VK_DOWN, 0, ReaderAction::none, false},
      {reading, Runtime::VK_ESCAPE, 0, ReaderAction::none, false},
      {reading, Runtime::VK_F11, 0, ReaderAction::toggleFullscreen, false},
      {reading, Runtime::VK_F11, Runtime::ssCtrl, ReaderAction::toggleFullscreen, false},
      {reading, Runtime::VK_RETURN, Runtime::ssAlt | Runtime::ssShift, ReaderAction::toggleFullscreen, false},
      {reading, Runtime::VK_F4, Runtime::ssAlt, ReaderAction::none, false},
      {reading, Runtime::VK_MENU, Runtime::ssAlt, ReaderAction::none, false},
      {history, Runtime::VK_UP, 0, ReaderAction::scrollUp, true},
      {history, Runtime::VK_DOWN, 0, ReaderAction::scrollDown, true},
      {history, Runtime::VK_PRIOR, 0, ReaderAction::pageUp, true},
      {history, Runtime::VK_NEXT, 0, ReaderAction::pageDown, true},
      {history, Runtime::VK_ESCAPE, 0, ReaderAction::closeHistory, false},
      {history, 'H', 0, ReaderAction::closeHistory, false},
      {history, Runtime::VK_SPACE, 0, ReaderAction::none, false},
      {history, Runtime::VK_LEFT, 0, ReaderAction::chooseEarlierPage, true},
      {history, Runtime::VK_RIGHT, 0, ReaderAction::chooseLaterPage, true},
      {history, Runtime::VK_RETURN, 0, ReaderAction::goToPage, false},
      {history, Runtime::VK_RETURN, Runtime::ssAlt, ReaderAction::toggleFullscreen, false},
      {history, Runtime::VK_F11, 0, ReaderAction::toggleFullscreen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " key " << c.key << " shift " << c.shift);
    EXPECT_EQ(Runtime::KeyAction(c.mode, c.key, c.shift, false), c.action);
    // Held down, a key keeps its action only where repeats says so; every other key gives none.
    EXPECT_EQ(Runtime::KeyAction(c.mode, c.key, c.shift, true), c.repeats ? c.action : ReaderAction::none);
  }
  // Wheel sign: positive moves on or down, negative opens history or scrolls up, 0 does nothing.
  EXPECT_EQ(Runtime::WheelAction(reading, 1), ReaderAction::turnPage);
  EXPECT_EQ(Runtime::WheelAction(reading, -2), ReaderAction::openHistory);
  EXPECT_EQ(Runtime::WheelAction(history, -1), ReaderAction::scrollUp);
  EXPECT_EQ(Runtime::WheelAction(history, 1), ReaderAction::scrollDownOrClose);
  EXPECT_EQ(Runtime::WheelAction(reading, 0), ReaderAction::none);
  // Swipe sign: negative is toward the left; history ignores swipes.
  EXPECT_EQ(Runtime::SwipeAction(reading, -1), ReaderAction::turnPage) << "toward the left: the next page";
  EXPECT_EQ(Runtime::SwipeAction(reading, 1), ReaderAction::backPage) << "toward the right: the page before";
  EXPECT_EQ(Runtime::SwipeAction(history, -1), ReaderAction::none);
  EXPECT_EQ(Runtime::SwipeAction(reading, 0), ReaderAction::none);
  EXPECT_EQ(Runtime::PressAction(reading), ReaderAction::turnPage);
  EXPECT_EQ(Runtime::PressAction(history), ReaderAction::closeHistory);
  // The page's lists: every key of each table.
  for (const ReaderMode mode : {reading, history}) {
    for (const Runtime::ReaderKey& key : Runtime::ReaderKeys(mode)) {
      // Only the alt chord becomes ssAlt, every other chord is tried with no shift key, so each
      // listed key must map back to its listed action.
      const int shift = key.chord == Runtime::KeyChord::alt ? Runtime::ssAlt : 0;
      EXPECT_EQ(Runtime::KeyAction(mode, key.key, shift, false), key.action);
    }
  }
}

// Where the picture lies at a scale and fullscreen, and which picture point a window point falls on.
TEST(Presentation, PlacementsAndPicturePoints) {
  using Runtime::Point;
  // A scale that does not fit is lowered, never below 1; an empty screen size keeps the scale
  // asked for.
  EXPECT_EQ(Runtime::FittingScale(3, {1920, 1050}), 2);
  EXPECT_EQ(Runtime::FittingScale(2, {1280, 1024}), 2);
  EXPECT_EQ(Runtime::FittingScale(4, {500, 300}), 1) << "1 at least";
  EXPECT_EQ(Runtime::FittingScale(5, {0, 0}), 5) << "an unknown screen";

  // 1280 x 1024 holds 600 x 400 at 2: 1200 x 800 from 40, 112.
  const Runtime::Placement full = Runtime::FullscreenPlacement({1280, 1024}, {600, 400});
  // Centring: (1280 − 1200) / 2 = 40 and (1024 − 800) / 2 = 112.
  EXPECT_EQ(full.scale, 2);
  EXPECT_EQ(full.origin.x, 40);
  EXPECT_EQ(full.origin.y, 112);
  // The panel is scaled and moved by the placement: left 40 + 2 × 0 = 40, width 2 × 600 = 1200.
  const Runtime::Area panelInWindow = Runtime::PanelInWindow(full, {0, 0, 600, 400});
  EXPECT_EQ(panelInWindow.left, 40);
  EXPECT_EQ(panelInWindow.width, 1200);
  EXPECT_EQ(Runtime::FullscreenPlacement({300, 200}, {600, 400}).scale, 1) << "1 at least, off the screen";

  struct Case {
    const char* what;
    Runtime::Placement placement;
    Runtime::Area panel;
    bool visible;
    Point window;
    bool anywhere;
    std::optional<Point> picture;
  };
  const Runtime::Area picture{0, 0, 600, 400};
  // At scale 3, (8, 9) gives 8 / 3 = 2 and 9 / 3 = 3, and −1 / 3 rounds down to −1, off the
  // picture, where truncation would give 0. Fullscreen (43, 115) gives (43 − 40) / 2 = 1 and (115
  // − 112) / 2 = 1; with anywhere, (1279, 1023) gives 619 and 455, kept to 599 and 399, and (120,
  // 10) in a panel 100 wide is kept to 99. A hidden panel gives nothing even with anywhere.
  const Case cases[] = {
      {"scale 1", Runtime::WindowPlacement(1), picture, true, {10, 20}, false, Point{10, 20}},
      {"a square of 3 is one pixel", Runtime::WindowPlacement(3), picture, true, {8, 9}, false, Point{2, 3}},
      {"left of the picture, rounded down", Runtime::WindowPlacement(3), picture, true, {-1, 5}, false, std::nullopt},
      {"beyond the picture", Runtime::WindowPlacement(1), picture, true, {600, 5}, false, std::nullopt},
      {"the panel's corner", Runtime::WindowPlacement(1), {32, 24, 600, 400}, true, {32, 24}, false, Point{0, 0}},
      {"a hidden panel", Runtime::WindowPlacement(1), picture, false, {10, 10}, true, std::nullopt},
      {"a panel cut short", Runtime::WindowPlacement(1), {0, 0, 100, 50}, true, {120, 10}, false, std::nullopt},
      {"fullscreen, on the picture", full, picture, true, {43, 115}, true, Point{1, 1}},
      {"fullscreen, on the black", full, picture, true, {10, 10}, true, Point{0, 0}},
      {"fullscreen, below right", full, picture, true, {1279, 1023}, true, Point{599, 399}},
      {"anywhere in a panel cut short", Runtime::WindowPlacement(1), {0, 0, 100, 50}, true, {120, 10}, true, Point{99, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Point> point = Runtime::PicturePoint(c.placement, c.panel, c.visible, c.window, c.anywhere);
    // An ASSERT, so a missing point is never dereferenced below.
    ASSERT_EQ(point.has_value(), c.picture.has_value());
    if (point) {
      EXPECT_EQ(point->x, c.picture->x);
      EXPECT_EQ(point->y, c.picture->y);
    }
  }
}

// A host failure carrying any message, to drive the error box.
class AnyHostError : public Host::HostError {
 public:
  using HostError::HostError;
};

TEST_F(ApplicationTest, ErrorBoxAroundHandlers) {
  struct Case {
    std::string message;  // UTF-8
    std::string shown;
  };
  // The cases fit one rule: a period is added when the message's last byte is above '.', so "7"
  // and a double-byte character's trailing byte get one and ")" and "." do not; an empty message
  // stays empty.
  const Case cases[] = {
      {"範囲チェックエラー", "範囲チェックエラー."},  // double-byte last character
      {"I/O エラー (32)", "I/O エラー (32)"},          // ")" is not greater than "."
      {"value 7", "value 7."},
      {"done.", "done."},
      {"", ""},
  };
  // The form is created once, and the boxes are cleared per case so each click's box is checked
  // alone.
  Runtime::CreateForm(form_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    form_.onClick = [&] { throw AnyHostError(Host::Cp932(c.message)); };
    backend_->ClearBoxes();
    backend_->FeedClick();
    Runtime::PumpMessages();
    ASSERT_EQ(backend_->Boxes().size(), 1u);
    EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Error);
    EXPECT_EQ(backend_->Boxes()[0].text, Host::Cp932(c.shown));
    // The caption is the title SetUp gave.
    EXPECT_EQ(backend_->Boxes()[0].caption, "Vestrel");
  }
}

TEST_F(ApplicationTest, FailureInFormCreateSkipsItsRestButTheWindowRuns) {
  // The failure ends FormCreate at once, its box shown during CreateForm; the window is still
  // shown and Run still handles the click.
  form_.onCreate = [] {
    throw Host::RangeError();
  };
  Runtime::CreateForm(form_);
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_EQ(backend_->Boxes()[0].text, Host::Cp932("範囲チェックエラー."));
  backend_->FeedClickAt(50);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_TRUE(backend_->WindowShown());
  EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "click 0", "destroy"}));
}

TEST_F(ApplicationTest, EveryExceptionFromAHandlerReachesTheErrorBoxAndTheProgramGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string shown;  // UTF-8
  };
  // bad_alloc gets its own message; other standard exceptions show what() in parentheses; an empty
  // message or a thrown non-exception gets the plain message with a period.
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "メモリが不足しています."},
      {"a standard exception", [] { throw std::out_of_range("vector index 3 of 0"); },
       "予期しないエラーが発生しました (vector index 3 of 0)"},
      {"a UTF-8 message", [] { throw std::runtime_error("字.bmp"); }, "予期しないエラーが発生しました (字.bmp)"},
      // Stray bytes become one "?" each; a character that code page 932 lacks, one "?" in all.
      {"bytes that are not UTF-8", [] { throw std::runtime_error("\xFF\xFE end \xF0\x9F\x98\x80"); },
       "予期しないエラーが発生しました (?? end ?)"},
      {"an empty message", [] { throw std::logic_error(""); }, "予期しないエラーが発生しました."},
      {"not an exception class", [] { throw 42; }, "予期しないエラーが発生しました."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    bool failed = false;
    form_.events.clear();
    // Captures c by reference, which holds because the handler only runs within this iteration's
    // Run.
    form_.onClick = [&] {
      // Only the first click throws, so the second shows that dispatch goes on after a failure.
      if (!failed) {
        failed = true;
        c.raise();
      }
    };
    Runtime::CreateForm(form_);
    backend_->FeedClickAt(10);
    backend_->FeedClickAt(20);
    backend_->FeedCloseAt(30);
    EXPECT_EQ(Runtime::Run(), 0);
    ASSERT_EQ(backend_->Boxes().size(), 1u);
    EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Error);
    EXPECT_EQ(backend_->Boxes()[0].text, Host::Cp932(c.shown));
    EXPECT_EQ(backend_->Boxes()[0].caption, "Vestrel");
    // The second click is handled after the first one failed, and the window closes as usual.
    EXPECT_EQ(form_.events, (std::vector<std::string>{"create", "click 0", "click 0", "destroy"}));
  }
}

// Out of memory, and the box that would say so cannot be shown either: the handler ends, nothing
// escapes the dispatch, and the next click is handled as usual.
TEST_F(ApplicationTest, AnErrorBoxThatCannotBeShownStopsNothing) {
  int clicks = 0;
  form_.onClick = [&] {
    if (++clicks == 1) throw std::bad_alloc();
  };
  Runtime::CreateForm(form_);
  // The next box fails, so the box for the bad_alloc cannot be shown.
  backend_->FailBoxes(1);
  backend_->FeedClick();
  backend_->FeedClick();
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(Runtime::PumpMessages());
  const std::string said = testing::internal::GetCapturedStderr();
#ifndef __EMSCRIPTEN__
  // Under Node the program's standard error is the console, which GoogleTest cannot capture.
  EXPECT_EQ(said, "vestrel: an error could not be shown in a box\n");
#endif
  // Both clicks ran: the failure went no further than the first handler.
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(backend_->Boxes().empty());
}

TEST(RandomBelow, MatchesValuesWorkedOutByHand) {
  // seed := seed * 134775813 + 1 (mod 2^32); result := (seed * n) >> 32.
  struct Step {
    std::uint32_t n;
    std::uint32_t seedAfter;
    std::uint32_t result;
  };
  struct Case {
    std::uint32_t seed;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // 0 -> 1: 600 / 2^32 is 0.
      // 1 -> 134775814 (0x08088406): 134775814 * 400 = 53910325600 = 12.55 * 2^32.
      // 0x08088406 -> 0xDC6DAC1F: the largest n gives the seed less one.
      // 0xDC6DAC1F -> 0x33DC589C: 0x33DC589C * 7 = 1.62 * 2^32.
      {0, {{600, 1u, 0}, {400, 0x08088406u, 12}, {0xFFFFFFFFu, 0xDC6DAC1Fu, 0xDC6DAC1Eu}, {7, 0x33DC589Cu, 1}}},
      // 0x12345678 * 134775813 + 1 = 0xCB5B9059 (mod 2^32): 0.794 * 600 = 476.
      {0x12345678u, {{600, 0xCB5B9059u, 476}, {400, 0x79FFB5BEu, 190}, {7, 0xD9A484B7u, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // Each step checks the result and then the seed; the result comes from the advanced seed, so
    // seed 0 with n = 600 gives (1 × 600) >> 32 = 0.
    Host::SetRandomSeed(c.seed);
    for (const Step& step : c.steps) {
      EXPECT_EQ(Host::RandomBelow(step.n), step.result);
      EXPECT_EQ(Host::RandomSeed(), step.seedAfter);
    }
  }
}

TEST(SeedRandom, IsTheMillisecondOfTheDay) {
  Host::SeedRandom();
  // A day has 24 × 60 × 60 × 1000 = 86,400,000 ms, the bound the seed must stay under.
  EXPECT_LT(Host::RandomSeed(), 24u * 60 * 60 * 1000);
}

}  // namespace

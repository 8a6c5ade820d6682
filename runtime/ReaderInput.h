// runtime/ReaderInput.h -- what the reader's keys, wheel and swipes mean, the one table every window
// backend (and the web page, through the page facts) follows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Runtime {

// What the reader is doing: reading the pages, or looking at the story so far (the history), where
// the same keys scroll and close it.
enum class ReaderMode { reading, history };

// What a key or a turn of the wheel asks for. The mouse buttons are not here: every button turns the
// page, through the paint box's mouse-down (and closes the history).
enum class ReaderAction {
  none,
  turnPage,          // the next page, as a click
  backPage,          // the page before
  openHistory,       // the story so far
  toggleAuto,        // pages turning by themselves
  toggleReadAloud,   // each page's lines read aloud
  toggleFullscreen,  // between fullscreen and the window (the window backend does it)
  scrollUp,          // the history: a line back
  scrollDown,        // the history: a line on
  scrollDownOrClose, // the history: a line on, or closed once its end is in view (the wheel)
  pageUp,            // the history: a screen back
  pageDown,          // the history: a screen on
  closeHistory,      // back to the page
  chooseEarlierPage, // the history: the page before the chosen one
  chooseLaterPage,   // the history: the page after it
  goToPage,          // a page shown before: the one chosen in the history, or the one a window's control names
};

// The name of an action, as the web page knows it ("turnPage"); "" for none.
std::string_view ReaderActionName(ReaderAction action);

// The action of a key-down that FormShortCut left alone, in a mode: its virtual-key code, its shift
// state (ShiftFlags) and whether it is the key held down repeating. A held key scrolls the history
// but does nothing else again.
ReaderAction KeyAction(ReaderMode mode, int key, int shift, bool repeat);

// True for a key-down the reader pressed at all, whatever its action: not a shift key alone (Shift,
// Ctrl, Alt), not Tab, which takes the reader to the window's own controls, and not with Alt, whose
// keys are the window system's (Alt+F4, Alt+Space) or the window's (Alt+Enter).
bool ReaderPressed(int key, int shift);

// The action of a turn of the wheel: notches > 0 turned toward the reader (down), < 0 away (up).
ReaderAction WheelAction(ReaderMode mode, int notches);

// The action of a press of any mouse button on the picture, or a tap: in the story so far it closes it
// (going to the page pressed, where one is), else it turns the page.
ReaderAction PressAction(ReaderMode mode);

// A pause between turns of the wheel this long ends a gesture: a flick of the wheel, a trackpad's swipe.
constexpr std::uint32_t kWheelGesturePauseMs = 250;

// The wheel, a gesture at a time. A gesture turns one page at most, and the notch that closes the
// story so far ends its gesture too, so a flick never turns a page the reader has not seen; in the
// story so far each notch scrolls. A notch after a pause of kWheelGesturePauseMs begins a new gesture.
class WheelGestures {
 public:
  // The action of a turn of the wheel at nowMs (the runtime's clock) in a mode: WheelAction's, or none
  // once its gesture has done what it may.
  ReaderAction Action(ReaderMode mode, int notches, std::uint32_t nowMs);
  // What that action did: turning a page, or leaving the story so far (mode before and after), ends
  // the gesture's actions.
  void Acted(ReaderAction action, ReaderMode before, ReaderMode after);

 private:
  bool turned_ = false;  // a notch has come before
  bool done_ = false;    // the gesture has done what it may
  std::uint32_t lastMs_ = 0;
};
// The action of a swipe of one finger across the picture: toward the left (< 0) the next page comes
// in as a leaf turns, toward the right (> 0) the page before, as in every reading app; none in the
// story so far.
ReaderAction SwipeAction(ReaderMode mode, int direction);

// The reader's side of the window's input, answered by the reader's room (Runtime::ListenForReader):
// which key table holds, and what the reader's keys, the wheel and the window's own controls ask for.
// What the window does itself (ReaderWindow::TakeAction: fullscreen, the web page's reading aloud)
// never comes here.
class ReaderListener {
 public:
  virtual ~ReaderListener() = default;
  // Which of the reader's key tables holds now (the story so far open, or the pages).
  virtual ReaderMode Mode() = 0;
  // A key the reader pressed (ReaderPressed), before it acts, with the action the key has in Mode()
  // (none for a key of no action), held down or not, and also where it was meant for the web page's
  // controls: true when the key is used up here and goes no further (a key that stops pages turning by
  // themselves).
  virtual bool UsesUpKey(ReaderAction action) = 0;
  // An action of the reader's asked for by a key, a turn of the wheel or the window's controls. page:
  // the page a goToPage of the window's controls names (the web page's history), else 0.
  virtual void Act(ReaderAction action, int page) = 0;
  // The window's own controls came over the picture or left it (Runtime::PictureCovered).
  virtual void PictureCoveredChanged(bool covered) { (void)covered; }
};

// Which shift keys a reader's key is pressed with: plain, without Alt or Ctrl (Shift makes no
// difference); with Alt; or with any or none.
enum class KeyChord { plain, alt, any };

// A key and the action it has in a mode, pressed as its chord says: the one table of the reader's keys
// (for the page too: which keys it keeps from the browser while the picture has the focus, and which
// are its own; for --help, the manual and the READMEs, which list them).
struct ReaderKey {
  int key;
  ReaderAction action;
  KeyChord chord = KeyChord::plain;
};
std::vector<ReaderKey> ReaderKeys(ReaderMode mode);

}  // namespace Runtime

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

// The action of a turn of the wheel: notches > 0 turned toward the reader (down), < 0 away (up).
ReaderAction WheelAction(ReaderMode mode, int notches);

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

// A key and the action it has in a mode without a shift key (for the page: which keys it keeps from
// the browser while the picture has the focus, and which are its own).
struct ReaderKey {
  int key;
  ReaderAction action;
};
std::vector<ReaderKey> ReaderKeys(ReaderMode mode);

}  // namespace Runtime

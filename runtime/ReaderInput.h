// runtime/ReaderInput.h -- what the reader's keys and wheel mean, the one table every window backend
// (and the web page, through the page facts) follows.
#pragma once

#include <string_view>
#include <vector>

namespace Runtime {

// What a key or a turn of the wheel asks the reader's room to do. The mouse buttons are not here:
// every button turns the page, through the paint box's mouse-down.
enum class ReaderAction {
  none,
  turnPage,         // the next page, as a click
  toggleFullscreen  // between fullscreen and the window (the window backend does it)
};

// The name of an action, as the web page knows it ("turnPage"); "" for none.
std::string_view ReaderActionName(ReaderAction action);

// The action of a key-down that FormShortCut left alone: its virtual-key code, its shift state
// (ShiftFlags) and whether it is the key held down repeating. A held key acts once.
ReaderAction KeyAction(int key, int shift, bool repeat);

// A key and the action it has without a shift key (for the page: which keys it keeps from the
// browser while the picture has the focus).
struct ReaderKey {
  int key;
  ReaderAction action;
};
std::vector<ReaderKey> ReaderKeys();

}  // namespace Runtime

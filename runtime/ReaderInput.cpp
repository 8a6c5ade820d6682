// runtime/ReaderInput.cpp -- what the reader's keys, wheel and swipes mean.
#include "runtime/ReaderInput.h"

#include <array>

#include "runtime/Messages.h"

namespace Runtime {
namespace {

// The keys of each mode, pressed without Alt or Ctrl (Shift makes no difference).
constexpr std::array<ReaderKey, 11> kReadingKeys{{
    {VK_SPACE, ReaderAction::turnPage},
    {VK_RETURN, ReaderAction::turnPage},
    {VK_RIGHT, ReaderAction::turnPage},
    {VK_NEXT, ReaderAction::turnPage},
    {VK_LEFT, ReaderAction::backPage},
    {VK_PRIOR, ReaderAction::backPage},
    {VK_BACK, ReaderAction::backPage},
    {VK_UP, ReaderAction::openHistory},
    {'H', ReaderAction::openHistory},
    {'A', ReaderAction::toggleAuto},
    {'V', ReaderAction::toggleReadAloud},
}};
constexpr std::array<ReaderKey, 9> kHistoryKeys{{
    {VK_UP, ReaderAction::scrollUp},
    {VK_DOWN, ReaderAction::scrollDown},
    {VK_PRIOR, ReaderAction::pageUp},
    {VK_NEXT, ReaderAction::pageDown},
    {VK_LEFT, ReaderAction::chooseEarlierPage},
    {VK_RIGHT, ReaderAction::chooseLaterPage},
    {VK_RETURN, ReaderAction::goToPage},
    {VK_ESCAPE, ReaderAction::closeHistory},
    {'H', ReaderAction::closeHistory},
}};
// Both modes switch the window's fullscreen: F11 with any shift key, and Alt+Enter.
constexpr std::array<ReaderKey, 2> kWindowKeys{{
    {VK_F11, ReaderAction::toggleFullscreen, KeyChord::any},
    {VK_RETURN, ReaderAction::toggleFullscreen, KeyChord::alt},
}};

// The actions a key held down goes on doing: moving through the history.
bool Repeats(ReaderAction action) {
  return action == ReaderAction::scrollUp || action == ReaderAction::scrollDown || action == ReaderAction::pageUp ||
         action == ReaderAction::pageDown || action == ReaderAction::scrollDownOrClose ||
         action == ReaderAction::chooseEarlierPage || action == ReaderAction::chooseLaterPage;
}

// True when a key pressed with these shift keys is pressed as the chord says. Every key with Alt or
// Ctrl but those of the table belongs to the window system (Alt+F4, Alt+Space) or to nobody.
bool Pressed(KeyChord chord, int shift) {
  switch (chord) {
    case KeyChord::plain: return (shift & (ssAlt | ssCtrl)) == 0;
    case KeyChord::alt: return (shift & ssAlt) != 0;
    case KeyChord::any: return true;
  }
  return false;
}

}  // namespace

std::string_view ReaderActionName(ReaderAction action) {
  switch (action) {
    case ReaderAction::none: return "";
    case ReaderAction::turnPage: return "turnPage";
    case ReaderAction::backPage: return "backPage";
    case ReaderAction::openHistory: return "openHistory";
    case ReaderAction::toggleAuto: return "toggleAuto";
    case ReaderAction::toggleReadAloud: return "toggleReadAloud";
    case ReaderAction::toggleFullscreen: return "toggleFullscreen";
    case ReaderAction::scrollUp: return "scrollUp";
    case ReaderAction::scrollDown: return "scrollDown";
    case ReaderAction::scrollDownOrClose: return "scrollDownOrClose";
    case ReaderAction::pageUp: return "pageUp";
    case ReaderAction::pageDown: return "pageDown";
    case ReaderAction::closeHistory: return "closeHistory";
    case ReaderAction::chooseEarlierPage: return "chooseEarlierPage";
    case ReaderAction::chooseLaterPage: return "chooseLaterPage";
    case ReaderAction::goToPage: return "goToPage";
  }
  return "";
}

ReaderAction KeyAction(ReaderMode mode, int key, int shift, bool repeat) {
  ReaderAction action = ReaderAction::none;
  for (const ReaderKey& readerKey : ReaderKeys(mode)) {
    if (readerKey.key == key && Pressed(readerKey.chord, shift)) action = readerKey.action;
  }
  return repeat && !Repeats(action) ? ReaderAction::none : action;
}

bool ReaderPressed(int key, int shift) { return !IsShiftKey(key) && key != VK_TAB && (shift & ssAlt) == 0; }

ReaderAction WheelAction(ReaderMode mode, int notches) {
  if (notches == 0) return ReaderAction::none;
  if (mode == ReaderMode::history) return notches > 0 ? ReaderAction::scrollDownOrClose : ReaderAction::scrollUp;
  return notches > 0 ? ReaderAction::turnPage : ReaderAction::openHistory;
}

ReaderAction PressAction(ReaderMode mode) {
  return mode == ReaderMode::history ? ReaderAction::closeHistory : ReaderAction::turnPage;
}

ReaderAction WheelGestures::Action(ReaderMode mode, int notches, std::uint32_t nowMs) {
  // Clock arithmetic wraps, as the clock does.
  if (!turned_ || nowMs - lastMs_ >= kWheelGesturePauseMs) done_ = false;
  turned_ = true;
  lastMs_ = nowMs;
  return done_ ? ReaderAction::none : WheelAction(mode, notches);
}

void WheelGestures::Acted(ReaderAction action, ReaderMode before, ReaderMode after) {
  if (action == ReaderAction::turnPage || (before == ReaderMode::history && after == ReaderMode::reading)) done_ = true;
}

ReaderAction SwipeAction(ReaderMode mode, int direction) {
  if (mode == ReaderMode::history || direction == 0) return ReaderAction::none;
  return direction < 0 ? ReaderAction::turnPage : ReaderAction::backPage;
}

std::vector<ReaderKey> ReaderKeys(ReaderMode mode) {
  std::vector<ReaderKey> keys;
  if (mode == ReaderMode::history) {
    keys.assign(kHistoryKeys.begin(), kHistoryKeys.end());
  } else {
    keys.assign(kReadingKeys.begin(), kReadingKeys.end());
  }
  keys.insert(keys.end(), kWindowKeys.begin(), kWindowKeys.end());
  return keys;
}

}  // namespace Runtime

// runtime/ReaderInput.cpp -- what the reader's keys and wheel mean.
#include "runtime/ReaderInput.h"

#include <array>

#include "runtime/Messages.h"

namespace Runtime {
namespace {

// The keys of the reader, pressed without Alt or Ctrl (Shift makes no difference), but F11.
constexpr std::array<ReaderKey, 5> kReaderKeys{{
    {VK_SPACE, ReaderAction::turnPage},
    {VK_RETURN, ReaderAction::turnPage},
    {VK_RIGHT, ReaderAction::turnPage},
    {VK_NEXT, ReaderAction::turnPage},
    {VK_F11, ReaderAction::toggleFullscreen},
}};

}  // namespace

std::string_view ReaderActionName(ReaderAction action) {
  switch (action) {
    case ReaderAction::none: return "";
    case ReaderAction::turnPage: return "turnPage";
    case ReaderAction::toggleFullscreen: return "toggleFullscreen";
  }
  return "";
}

ReaderAction KeyAction(int key, int shift, bool repeat) {
  if (repeat) return ReaderAction::none;
  // Alt+Enter is the other way to fullscreen, and F11 is F11 with any shift key; every other key with
  // Alt or Ctrl belongs to the window system (Alt+F4, Alt+Space) or to nobody.
  if (key == VK_RETURN && (shift & ssAlt) != 0) return ReaderAction::toggleFullscreen;
  for (const ReaderKey& readerKey : kReaderKeys) {
    if (readerKey.key != key) continue;
    const bool plain = (shift & (ssAlt | ssCtrl)) == 0;
    return plain || readerKey.action == ReaderAction::toggleFullscreen ? readerKey.action : ReaderAction::none;
  }
  return ReaderAction::none;
}

std::vector<ReaderKey> ReaderKeys() { return {kReaderKeys.begin(), kReaderKeys.end()}; }

}  // namespace Runtime

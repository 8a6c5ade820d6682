// runtime/sdl/X11Errors.cpp -- X errors the player must neither die of nor hang on.
#include "runtime/sdl/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

namespace Runtime {
namespace {

XErrorHandler previousHandler = nullptr;
bool inBoxProcess = false;

int HandleXError(Display* display, XErrorEvent* error) {
  if (inBoxProcess) _exit(kBoxProcessFailed);
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// Nothing that waits on X or runs exit handlers: write(2) and _exit only.
[[noreturn]] int HandleLostConnection(Display*) {
  if (inBoxProcess) _exit(kBoxProcessFailed);
  constexpr char kMessage[] = "vestrel: the connection to the X display was lost\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

}  // namespace

void IgnoreLateWakeUpErrors() {
  XErrorHandler previous = XSetErrorHandler(HandleXError);
  if (previous != HandleXError) previousHandler = previous;
}

void EndOnLostDisplay() { XSetIOErrorHandler(HandleLostConnection); }

void EndBoxProcessOnXErrors() {
  inBoxProcess = true;
  XSetErrorHandler(HandleXError);
  XSetIOErrorHandler(HandleLostConnection);
}

}  // namespace Runtime

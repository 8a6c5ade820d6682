// host/sdl/X11Errors.cpp -- X protocol errors that SDL's own wake-ups cause and no one must die of.
#include "host/sdl/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace Host {
namespace {

XErrorHandler previousHandler = nullptr;

int HandleXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void IgnoreLateWakeUpErrors() {
  XErrorHandler previous = XSetErrorHandler(HandleXError);
  if (previous != HandleXError) previousHandler = previous;
}

}  // namespace Host

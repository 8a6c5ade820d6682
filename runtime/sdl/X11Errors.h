// runtime/sdl/X11Errors.h -- X errors the player must neither die of nor hang on.
#pragma once

namespace Runtime {

// SDL (2.26) wakes its event waits with an event that it sends to the main window through a
// second X connection. When the window goes right after such a wake-up (the player quits on a
// close request), the server may destroy the window before it takes the wake-up, and answers
// that with BadWindow, which the X library's default handler turns into exit(1) as SDL closes its
// connections. Called before SDL starts (SDL keeps the handler it finds, calls it from its own and
// puts it back as it quits): BadWindow errors of sent events are ignored from then on, and every
// other X error goes to the handler that was there before.
void IgnoreLateWakeUpErrors();

// When a connection to the X server breaks (the server ended or was killed), the process ends at
// once with exit code 1 after one line on standard error. The X library's default would call
// exit(1), whose exit handlers tear SDL down and leave it waiting for ever on the dead connection.
// Called before SDL starts; covers every connection, the message box's own too.
void EndOnLostDisplay();

// For the process SDL forks to show a message box (it shares the player's X connection as it
// was at the fork, and opens one of its own): from then on any X error, and a lost connection, end
// that process at once and quietly, with exit code kBoxProcessFailed. So neither the X library's
// default handler (whose exit handlers would talk on the player's own connection) nor a second
// "lost" line comes of it; the player finds the box failed and goes on, or says once that its
// display was lost.
constexpr int kBoxProcessFailed = 3;
void EndBoxProcessOnXErrors();

}  // namespace Runtime

// reader/UnitAloud.h -- each page's lines read aloud (V), through the platform's speech service.
#pragma once

namespace UnitAloud {

// On: connects to the speech service (one that does not answer costs one line on standard error,
// and reading stays off) and reads the page that shows. Off: stops the reading.
void ToggleAloud();
bool AloudOn();
// A page has been shown: while on, its lines are read, and whatever was being read stops.
void PageShown();
// True while the page's lines are still being read: by the program's speech service, or by the
// window itself (Runtime::PageBeingRead: the web page's).
bool PageBeingRead();
// Off, and the service let go, for tests and the program's end.
void ResetAloud();

}  // namespace UnitAloud

// reader/UnitAloud.h -- each page's lines read aloud (V), through the platform's speech service.
// UnitReading draws its mark while it is on.
#pragma once

#include <string>
#include <string_view>

namespace UnitAloud {

// On: connects to the speech service and reads the page that shows. Off: stops the reading. A
// service that cannot be reached, or that stops answering, turns it off again with one line on
// standard error (not reached again before a connection was made: no line more).
void ToggleAloud();
bool AloudOn();
// A page has been shown: while on, its lines are read, and whatever was being read stops.
void PageShown();
// True while the page's lines are still being read: by the program's speech service (within its
// limits: a service that stopped answering reads nothing), or by the window itself
// (Runtime::PageBeingRead: the web page's).
bool PageBeingRead();
// The language a line (UTF-8) is read in: "ja" for a line with Japanese writing, "en" for one in Latin
// letters alone, and the story's own, "ja", for one with neither (digits and signs).
std::string LineLanguage(std::string_view line);
// Off, and the service let go (what it was saying stopped), for tests and the program's end.
void ResetAloud();

}  // namespace UnitAloud

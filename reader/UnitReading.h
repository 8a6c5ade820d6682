// reader/UnitReading.h -- the reader's reading of a story: turning pages (a click, a key, the wheel),
// going back a page, the story so far, pages that turn by themselves (auto) with their mark, and the
// frames that go with them. It hears the reader's keys, the wheel and the window's controls from the
// runtime (Listener), and clicks from the main window's handler.
#pragma once

#include "runtime/ReaderInput.h"

namespace UnitReading {

// Start-up's frames (FormCreate): RenderFrame in timer slot 0 every 100 ms, or disarmed while the
// reader asks for still pictures.
void StartFrames(bool still);
// The reader's still-pictures choice changed: the frames stop (the page shows at once) or go on.
void SetStillPictures(bool still);
// With still pictures, the page reached shows at once (UnitBmp::ShowPageAtOnce); else nothing.
void ShowStillPage();

// A click on the picture at x, y: in the story so far, goes to the page whose rows it falls on, else
// closes it; stops pages that turn by themselves; or else turns the page.
void Click(int x, int y);
// A key the reader pressed, by the action it has: while pages turn by themselves, a key that turns a
// page or means nothing stops them and is used up (true); the keys of the reader's toggles,
// fullscreen and the story so far leave them turning.
bool StopsAuto(Runtime::ReaderAction action);
// An action of the reader's (a key, the wheel, a swipe, the window's controls). page: the page a
// goToPage of the window's controls names; 0 for the page chosen in the story so far. While pages
// turn by themselves, turning a page either way stops them instead.
void Act(Runtime::ReaderAction action, int page = 0);
// Which key table holds: the story so far, or the pages.
Runtime::ReaderMode Mode();
// The reader's side of the window's input (Runtime::ListenForReader): Mode, StopsAuto and Act.
Runtime::ReaderListener& Listener();

// The next page, as a click turns it: AdvanceStory (a frame that fails on the new page shows its box
// again), the reader's place recorded, a still page shown, the next pages' pictures read ahead.
void TurnPage();
// A page shown before (1 to the page shown), as it was first shown (UnitStory::ShowPageAgain), carried
// in by the frames; the reader's place follows, and pages turning by themselves stop. Nothing for
// another number.
void GoToPage(int page);
// The page before: GoToPage. Nothing on the first page.
void BackPage();
// The pictures the next pages load (UnitStory::UpcomingPictures), handed to the host as a page is
// reached (Host::ReadAhead): a story read from afar fetches them before the reader turns to them.
void ReadAhead();

// Pages that turn by themselves: once a page has come in, the next turns after 1.5 s and
// Runtime::AutoPace() ms a character of its text. A click, a key, the wheel (but the turn that opens
// the story so far), a swipe or the story's last page stops them; the story so far and the window's
// controls over the picture hold them, and so does a box on the way: the page's whole wait starts
// again once they are gone.
void ToggleAuto();
bool AutoOn();
// The wait before the page shown turns by itself, in milliseconds.
int AutoDelay();

// The marks in the picture's corner changed (reading aloud turned on or off): they show at once,
// also where no frame runs.
void ShowMarks();
// The window's own controls came over the picture (the web page's menu, its story so far) or left
// it: pages turning by themselves wait while they cover it.
void SetPictureCovered(bool covered);

// Forgets the reader's state (auto off, the story so far closed), for tests.
void ResetReading();

}  // namespace UnitReading

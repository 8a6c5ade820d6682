// clock/MyTime.h -- the frame loop, its timer slots and the frame-rate meter.
#pragma once

#include <cstdint>

#include "runtime/Application.h"

namespace MyTime {

using TimerCallback = void (*)();

// Grows the table to index + 1 slots when needed; the slot gets interval, last := now, callback.
// A negative index raises RangeError.
void SetTimerSlot(int index, std::int32_t interval, TimerCallback callback);
// Every slot loses its callback and interval; last and the table length stay.
void ClearTimerSlots();
// ClearTimerSlots; the first call also posts WM_FRAMELOOP to the window.
void StartFrameLoop(Runtime::TForm& window);
// Pumps messages and runs due slots until the quit request has been read. A slot runs on the
// first pass at which more than its interval has passed since its last run (clock arithmetic
// wraps). Between passes it waits for the next message or for the next slot to fall due. An
// exception from a callback is shown in the error box and the loop goes on; a failure with a
// message already shown shows no new box until ForgetFailure.
void RunFrameLoop();
// The next failure of a callback shows its box even if it repeats the last one: the page changed.
void ForgetFailure();
// Counts a frame; returns the count once a second, -2 to blank half a second later, else -1.
int SampleFrameRate();

// For tests: the table length, whether StartFrameLoop has posted its message, and a reset to
// the state at program start (no slots, not started, frame-rate meter fresh, no failure shown).
int TimerSlotCount();
bool FrameLoopStarted();
void ResetMyTime();

}  // namespace MyTime

// clock/MyTime.h -- the frame loop, its timer slots and the frame-rate meter.
#pragma once

#include <cstdint>

#include "host/Application.h"

namespace MyTime {

using TimerCallback = void (*)();

// Grows the table to index + 1 slots when needed; the slot gets interval, last := now, callback.
void SetTimerSlot(int index, std::int32_t interval, TimerCallback callback);
// Every slot loses its callback and interval; last and the table length stay.
void ClearTimerSlots();
// ClearTimerSlots; the first call also posts WM_FRAMELOOP to the window.
void StartFrameLoop(Host::TForm& window);
// Pumps messages and runs due slots until the quit request has been read. Between passes it
// waits for the next message or for the next slot to fall due.
void RunFrameLoop();
// Counts a frame; returns the count once a second, -2 to blank half a second later, else -1.
int SampleFrameRate();

}  // namespace MyTime

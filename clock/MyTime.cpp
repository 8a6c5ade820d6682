// clock/MyTime.cpp -- the frame loop: pumps messages, runs timed callbacks, waits in between.
#include "clock/MyTime.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "host/Errors.h"

namespace MyTime {
namespace {

struct TimerSlot {
  std::int32_t interval = 0;  // the slot runs only while this is greater than 0
  std::uint32_t last = 0;     // clock value at the last run or registration
  TimerCallback callback = nullptr;
};

struct FrameRateMeter {
  std::int32_t frameCount = 0;
  std::uint32_t sampleTime = 0;
  bool blank = true;
};

std::vector<TimerSlot> slots;
bool started = false;
FrameRateMeter meter;
std::set<std::string> shownFailures;  // the messages a callback's failure showed since ForgetFailure

bool Armed(const TimerSlot& slot) { return slot.callback != nullptr && slot.interval > 0; }

// Unsigned differences stay right across the clock's wrap at 2^32 ms.
bool Due(const TimerSlot& slot, std::uint32_t now) {
  return now - slot.last > static_cast<std::uint32_t>(slot.interval);
}

// Milliseconds until the first armed slot falls due (0 when one is due now), or kWaitForever.
std::uint32_t TimeToNextSlot(std::uint32_t now) {
  std::uint32_t wait = Runtime::kWaitForever;
  for (const TimerSlot& slot : slots) {
    if (!Armed(slot)) continue;
    std::uint32_t elapsed = now - slot.last;
    std::uint32_t interval = static_cast<std::uint32_t>(slot.interval);
    // Due once elapsed > interval, that is at elapsed = interval + 1.
    wait = std::min(wait, elapsed > interval ? 0u : interval + 1u - elapsed);
  }
  return wait;
}

// A failing callback does not end the loop: a frame that cannot be drawn would otherwise stop
// the animation for good while clicks went on turning pages out of sight. Its box is shown, and
// the next frame runs at its time. A frame that fails on every run (ten times a second) would
// bring its box back at once, so each message is shown once until the page changes.
void RunCallback(TimerCallback callback) {
  try {
    callback();
  } catch (...) {
    std::string message = Host::ErrorMessage(std::current_exception());
    if (shownFailures.insert(message).second) Runtime::ShowErrorBox(message);
  }
}

}  // namespace

void ForgetFailure() { shownFailures.clear(); }

void SetTimerSlot(int index, std::int32_t interval, TimerCallback callback) {
  if (index < 0) throw Host::RangeError();
  std::size_t position = static_cast<std::size_t>(index);
  if (position >= slots.size()) slots.resize(position + 1);
  slots[position] = {interval, Runtime::timeGetTime(), callback};
}

void ClearTimerSlots() {
  for (TimerSlot& slot : slots) {
    slot.callback = nullptr;
    slot.interval = 0;
  }
}

void StartFrameLoop(Runtime::TForm& window) {
  ClearTimerSlots();
  if (started) return;
  started = true;
  Runtime::PostMessageA(window, Runtime::WM_FRAMELOOP, 0, 0);
}

void RunFrameLoop() {
  for (;;) {
    Runtime::PumpMessages();
    const std::uint32_t now = Runtime::timeGetTime();
    // Only the slots that existed when the pass began; a callback may grow (and so move) or
    // shrink the table, so each slot is read afresh by index, no reference is kept across a
    // call, and a slot that is gone after its call is not written.
    const std::size_t count = slots.size();
    for (std::size_t i = 0; i < count && i < slots.size(); ++i) {
      if (!Armed(slots[i]) || !Due(slots[i], now)) continue;
      RunCallback(slots[i].callback);
      if (i < slots.size()) slots[i].last = now;
    }
    if (Runtime::QuitRequested()) return;
    // No spinning: sleep until a message arrives or the next slot falls due.
    std::uint32_t wait = TimeToNextSlot(Runtime::timeGetTime());
    if (wait > 0) Runtime::WaitForMessage(wait);
  }
}

int SampleFrameRate() {
  ++meter.frameCount;
  const std::uint32_t elapsed = Runtime::timeGetTime() - meter.sampleTime;
  if (elapsed < 500) return -1;
  if (elapsed < 1000) {
    if (meter.blank) return -1;
    meter.blank = true;
    return -2;
  }
  const int result = meter.frameCount;
  meter.blank = false;
  meter.sampleTime = Runtime::timeGetTime();
  meter.frameCount = 0;
  return result;
}

int TimerSlotCount() { return static_cast<int>(slots.size()); }

bool FrameLoopStarted() { return started; }

void ResetMyTime() {
  slots.clear();
  slots.shrink_to_fit();
  started = false;
  meter = FrameRateMeter();
  shownFailures.clear();
}

}  // namespace MyTime

// clock/MyTime.cpp -- placeholder until the frame loop lands.
#include "clock/MyTime.h"

namespace MyTime {

void SetTimerSlot(int, std::int32_t, TimerCallback) {}
void ClearTimerSlots() {}
void StartFrameLoop(Host::TForm&) {}
void RunFrameLoop() {}
int SampleFrameRate() { return -1; }

}  // namespace MyTime

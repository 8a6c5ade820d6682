// host/offscreen/Offscreen.cpp -- the window-less backend.
#include "host/offscreen/Offscreen.h"

#include <algorithm>

namespace Host {

// Compares times by their signed difference, so the order holds across the 32-bit clock's
// wraparound: an event at 16 fed before one at 0xFFFFFFF0 gives 16 - 0xFFFFFFF0 = 32 > 0, so it
// counts as later.
void OffscreenBackend::Feed(const InputEvent& event, std::uint32_t atMs) {
  // Keep the queue ordered by time; equal times stay in feeding order.
  auto position = std::find_if(fed_.begin(), fed_.end(), [&](const Scheduled& s) {
    return static_cast<std::int32_t>(s.at - atMs) > 0;
  });
  fed_.insert(position, {event, atMs});
}

bool OffscreenBackend::PollEvent(InputEvent& event) {
  // Only the front is checked, since the queue is kept in time order.
  if (fed_.empty() || static_cast<std::int32_t>(fed_.front().at - now_) > 0) return false;
  event = fed_.front().event;
  fed_.pop_front();
  return true;
}

void OffscreenBackend::WaitEvent(std::uint32_t timeoutMs) {
  if (!fed_.empty()) {
    std::uint32_t until = fed_.front().at - now_;
    if (static_cast<std::int32_t>(until) <= 0) return;
    // Moves the clock to the first fed event, or by the timeout if that comes sooner; the event
    // stays queued for PollEvent.
    now_ += std::min(until, timeoutMs);
    return;
  }
  if (timeoutMs == kWaitForever) {
    InputEvent close;
    close.type = InputEvent::Type::Close;
    // Queued at the current time, so the next PollEvent returns it at once.
    fed_.push_back({close, now_});
    return;
  }
  now_ += timeoutMs;
}

}  // namespace Host

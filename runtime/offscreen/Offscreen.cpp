// runtime/offscreen/Offscreen.cpp -- the window-less backend.
#include "runtime/offscreen/Offscreen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/Xrgb.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"

namespace Runtime {

// Plays a window without one, so a test or a preview run can drive the program. Each Feed method
// builds an InputEvent and Schedule files it in the time-ordered queue fed_. PollEvent hands out
// only the events whose time the clock has reached, and WaitEvent moves that clock forward, never
// past the next fed event. The window calls change fields and log one line each through Record.
// Present copies frames into a paint box that is made grey on first use.
InputEvent OffscreenBackend::Click(MouseButton button) {
  InputEvent event;
  event.type = InputEvent::Type::MouseDown;
  event.button = button;
  return event;
}

InputEvent OffscreenBackend::Key(int key, int shift) {
  InputEvent event;
  event.type = InputEvent::Type::KeyDown;
  event.key = key;
  event.shift = shift;
  return event;
}

void OffscreenBackend::Schedule(const Scheduled& scheduled) {
  // Keep the queue ordered by time (relative to now, so it also holds across the clock's wrap);
  // equal times stay in feeding order.
  auto position = std::find_if(fed_.begin(), fed_.end(), [&](const Scheduled& s) {
    // The signed difference finds the first queued event strictly later than the new one, even
    // across the clock's wrap. With 0xFFFFFFF0 queued, a new time of 5 gives 5 - 0xFFFFFFF0 = 21 >
    // 0, so 5 counts as later. A second event at an equal time goes after the first.
    return static_cast<std::int32_t>(s.at - scheduled.at) > 0;
  });
  fed_.insert(position, scheduled);
}

void OffscreenBackend::FeedStillPicturesAt(std::uint32_t atMs, bool still) {
  InputEvent changed;
  changed.type = InputEvent::Type::StillPicturesChanged;
  // The new choice rides in Scheduled::state, so StillPictures() keeps its old answer until
  // PollEvent hands this event out.
  Schedule({changed, atMs, still});
}

void OffscreenBackend::FeedPictureCoveredAt(std::uint32_t atMs, bool covered) {
  InputEvent changed;
  changed.type = InputEvent::Type::PictureCoveredChanged;
  Schedule({changed, atMs, covered});
}

void OffscreenBackend::FeedSwipe(int direction) {
  InputEvent swipe;
  swipe.type = InputEvent::Type::Swipe;
  swipe.swipe = direction;
  Feed(swipe);
}

void OffscreenBackend::FeedCloseAt(std::uint32_t atMs) {
  InputEvent close;
  close.type = InputEvent::Type::Close;
  Feed(close, atMs);
}

void OffscreenBackend::FeedWheelAt(std::uint32_t atMs, int notches) {
  InputEvent wheel;
  wheel.type = InputEvent::Type::Wheel;
  wheel.notches = notches;
  Feed(wheel, atMs);
}

void OffscreenBackend::FeedClickOn(int x, int y) {
  // Only the left button's event carries a point. The other Feed methods leave x and y as
  // InputEvent sets them.
  InputEvent click = Click(MouseButton::mbLeft);
  click.x = x;
  click.y = y;
  Feed(click);
}

void OffscreenBackend::FeedAction(ReaderAction action, int page) {
  InputEvent asked;
  asked.type = InputEvent::Type::ReaderAction;
  asked.action = action;
  asked.page = page;
  Feed(asked);
}

void OffscreenBackend::FeedDrop(const std::string& nativePath) {
  InputEvent drop;
  drop.type = InputEvent::Type::Drop;
  drop.path = nativePath;
  Feed(drop);
}

bool OffscreenBackend::PollEvent(InputEvent& event) {
  // An event due later than now_ stays queued, so a poll never runs the clock ahead.
  if (fed_.empty() || static_cast<std::int32_t>(fed_.front().at - now_) > 0) return false;
  event = fed_.front().event;
  // The still-pictures and covered states change as their event is handed out, so the program sees
  // the new state and its event together.
  if (event.type == InputEvent::Type::StillPicturesChanged) still_ = fed_.front().state;
  if (event.type == InputEvent::Type::PictureCoveredChanged) covered_ = fed_.front().state;
  fed_.pop_front();
  return true;
}

void OffscreenBackend::WaitEvent(std::uint32_t timeoutMs) {
  if (!fed_.empty()) {
    // With now_ 100 and the front event at 350, until is 250. A wait of 100 moves the clock to
    // 200, and a wait of kWaitForever moves it to 350.
    std::uint32_t until = fed_.front().at - now_;
    // An event that is already due ends the wait without moving the clock.
    if (static_cast<std::int32_t>(until) <= 0) return;
    now_ += std::min(until, timeoutMs);
    return;
  }
  if (timeoutMs == kWaitForever) {
    // With nothing fed, waiting forever would never end, so a Close becomes due at once.
    FeedCloseAt(now_);
    return;
  }
  now_ += timeoutMs;
}

void OffscreenBackend::Record(std::string operation) {
  operations_.push_back(std::move(operation));
  // The observer gets the stored line after the push, so it can also look at Operations() as it
  // stands then.
  if (observer_) observer_(operations_.back());
}

void OffscreenBackend::ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) {
  // A failing box throws before anything is stored, so it leaves no entry in Boxes() or
  // Operations().
  if (failingBoxes_ > 0) {
    --failingBoxes_;
    throw std::bad_alloc();
  }
  boxes_.push_back({kind, text, caption});
  Record("MessageBox " + caption);
}

bool OffscreenBackend::AskYesNo(const std::string& text, const std::string& caption) {
  boxes_.push_back({BoxKind::Question, text, caption});
  Record("MessageBox " + caption);
  // A question beyond the answers set by AnswerQuestions gets Yes.
  if (answers_.empty()) return true;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void OffscreenBackend::CreateMainWindow(const std::string& caption) {
  caption_ = caption;
  Record("CreateMainWindow");
}

void OffscreenBackend::SetCaption(const std::string& caption) {
  caption_ = caption;
  Record("SetCaption " + caption);
}

void OffscreenBackend::SetClientSize(int width, int height) {
  client_ = {width, height};
  Record("SetClientSize " + std::to_string(width) + "x" + std::to_string(height));
}

void OffscreenBackend::SetPosition(int left, int top) {
  left_ = left;
  top_ = top;
  Record("SetPosition " + std::to_string(left) + "," + std::to_string(top));
}

void OffscreenBackend::ShowMainWindow() {
  shown_ = true;
  Record("ShowMainWindow");
}

void OffscreenBackend::SetPanel(int left, int top, int width, int height, bool visible) {
  panelLeft_ = left;
  panelTop_ = top;
  panel_ = {width, height};
  panelVisible_ = visible;
  Record("SetPanel " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
         std::to_string(height) + (visible ? " visible" : " hidden"));
}

Image::TBitmap OffscreenBackend::GreyPaintBox() {
  Image::TBitmap paintBox;
  paintBox.SetPixelFormat(Image::TPixelFormat::pf24bit);
  paintBox.SetSize(kPictureWidth, kPictureHeight);
  // The memset writes every byte of each row, padding included, so each colour channel takes
  // kPanelGrey.
  std::memset(paintBox.Pixels(), kPanelGrey, paintBox.Stride() * static_cast<std::size_t>(paintBox.Height()));
  return paintBox;
}

const Image::TBitmap& OffscreenBackend::PaintBoxPixels() const {
  if (!paintBox_) paintBox_ = GreyPaintBox();
  return *paintBox_;
}

void OffscreenBackend::Present(const Image::TBitmap& source, const Image::BlitArea& area) {
  ++presents_;
  // This call makes the paint box on first use, so paintBox_ holds a bitmap before the blit writes
  // into it.
  PaintBoxPixels();
  BitBlt(*paintBox_, area.x, area.y, area.width, area.height, source, area.sx, area.sy);
}

void OffscreenBackend::PageShown(int page, std::span<const std::string> lines) {
  pages_.push_back({page, std::vector<std::string>(lines.begin(), lines.end())});
}

bool OffscreenBackend::ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) {
  // Until ShowStorySoFarItself(true) is called, the answer is false and the program draws the
  // story in the picture itself.
  if (!showsStorySoFar_) return false;
  storiesSoFar_.push_back({first, std::vector<std::vector<std::string>>(pages.begin(), pages.end())});
  return true;
}

void OffscreenBackend::StopWaveSound() {
  ++waveStops_;
  Record("StopWaveSound");
}

}  // namespace Runtime

// MyTime: timer slots, the frame loop on a fake clock, and the frame-rate meter.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "clock/MyTime.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "runtime/Application.h"
#include "tests/support/OffscreenTest.h"

namespace {

// What the callbacks saw: the clock value of each run, per callback.
std::vector<std::uint32_t> firstRuns;
std::vector<std::uint32_t> secondRuns;

void RecordFirst() { firstRuns.push_back(Runtime::timeGetTime()); }
void RecordSecond() { secondRuns.push_back(Runtime::timeGetTime()); }

// Grows the table far beyond its size while the loop iterates over it.
void GrowTable() {
  RecordFirst();
  if (firstRuns.size() == 1) MyTime::SetTimerSlot(200, 10, RecordSecond);
}

// Empties the table (and forgets that the loop started) from inside the loop.
void ResetFromInside() {
  RecordFirst();
  MyTime::ResetMyTime();
}

void ThrowRange() {
  RecordFirst();
  throw Host::RangeError();
}

class FrameLoopTest : public Testing::OffscreenTest {
 protected:
  void SetUp() override { Start(0); }

  void Start(std::uint32_t clock) {
    OffscreenTest::SetUp();
    backend_->SetMilliseconds(clock);
    firstRuns.clear();
    secondRuns.clear();
  }
};

TEST_F(FrameLoopTest, SlotRunsAtTheFirstPassAfterItsInterval) {
  backend_->SetMilliseconds(1000);
  MyTime::SetTimerSlot(0, 100, RecordFirst);
  // A click wakes the loop at exactly 100 ms: that pass must not run the slot.
  backend_->FeedClickAt(1100);
  backend_->FeedCloseAt(1350);
  MyTime::RunFrameLoop();
  EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{1101, 1202, 1303}));
  EXPECT_TRUE(Runtime::QuitRequested());
}

TEST_F(FrameLoopTest, LastIsTheClockReadAtTheStartOfThePass) {
  // A callback that takes 30 ms does not push the next run back.
  MyTime::SetTimerSlot(0, 100, [] {
    RecordFirst();
    static_cast<Runtime::OffscreenBackend&>(Runtime::CurrentBackend()).Advance(30);
  });
  backend_->FeedCloseAt(250);
  MyTime::RunFrameLoop();
  EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{101, 202}));
}

TEST_F(FrameLoopTest, SlotsWithoutIntervalOrCallbackNeverRun) {
  MyTime::SetTimerSlot(0, 0, RecordFirst);
  MyTime::SetTimerSlot(1, 100, nullptr);
  MyTime::SetTimerSlot(2, -5, RecordFirst);
  backend_->FeedCloseAt(10000);
  MyTime::RunFrameLoop();
  EXPECT_TRUE(firstRuns.empty());
  // With nothing armed the loop waited for the close instead of stepping through the time.
  EXPECT_EQ(Runtime::timeGetTime(), 10000u);
}

TEST_F(FrameLoopTest, CallbackMayGrowTheTable) {
  MyTime::SetTimerSlot(0, 100, GrowTable);
  backend_->FeedCloseAt(150);
  MyTime::RunFrameLoop();
  EXPECT_EQ(MyTime::TimerSlotCount(), 201);
  EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{101}));
  // The new slot was registered at 101 and is not part of the pass that grew the table.
  EXPECT_EQ(secondRuns, (std::vector<std::uint32_t>{112, 123, 134, 145}));
}

TEST_F(FrameLoopTest, CallbackMayShrinkTheTable) {
  // The loop must neither write into the released table nor undo the reset afterwards.
  MyTime::SetTimerSlot(3, 100, ResetFromInside);
  backend_->FeedCloseAt(150);
  MyTime::RunFrameLoop();
  EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{101}));
  EXPECT_EQ(MyTime::TimerSlotCount(), 0);
  EXPECT_FALSE(MyTime::FrameLoopStarted());
}

TEST_F(FrameLoopTest, ClockWrapKeepsTheTiming) {
  // The clock's top bit is set and it wraps through 2^32 during the run.
  const std::uint32_t start = 0xFFFFFF00u;
  Start(start);
  MyTime::SetTimerSlot(0, 100, RecordFirst);
  backend_->FeedCloseAt(start + 350);
  MyTime::RunFrameLoop();
  EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{start + 101, start + 202, start + 303}));
}

TEST_F(FrameLoopTest, NegativeSlotIndexIsARangeError) {
  EXPECT_THROW(MyTime::SetTimerSlot(-1, 100, RecordFirst), Host::RangeError);
  EXPECT_EQ(MyTime::TimerSlotCount(), 0);
}

TEST_F(FrameLoopTest, ClearTimerSlotsKeepsTheTableLength) {
  MyTime::SetTimerSlot(3, 100, RecordFirst);
  ASSERT_EQ(MyTime::TimerSlotCount(), 4);
  MyTime::ClearTimerSlots();
  EXPECT_EQ(MyTime::TimerSlotCount(), 4);
  MyTime::SetTimerSlot(2, 100, RecordFirst);
  EXPECT_EQ(MyTime::TimerSlotCount(), 4);
  // The cleared slot 3 stays quiet; slot 2 runs.
  backend_->FeedCloseAt(150);
  MyTime::RunFrameLoop();
  EXPECT_EQ(firstRuns.size(), 1u);
}

// A window that counts the messages posted to it; its FormCreate starts the frame loop twice.
class CountingForm : public Runtime::TForm {
 public:
  void FormCreate() override {
    MyTime::SetTimerSlot(0, 100, RecordFirst);
    MyTime::StartFrameLoop(*this);
    MyTime::SetTimerSlot(1, 100, RecordSecond);
    MyTime::StartFrameLoop(*this);
  }
  void WndProc(unsigned message) override {
    messages.push_back(message);
    if (message == Runtime::WM_FRAMELOOP) MyTime::RunFrameLoop();
  }
  std::vector<unsigned> messages;
};

TEST_F(FrameLoopTest, StartFrameLoopTwicePostsOneMessageAndClearsTheSlots) {
  CountingForm form;
  Runtime::CreateForm(form);
  EXPECT_TRUE(MyTime::FrameLoopStarted());
  backend_->FeedCloseAt(500);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(form.messages, (std::vector<unsigned>{Runtime::WM_FRAMELOOP}));
  EXPECT_TRUE(firstRuns.empty());
  EXPECT_TRUE(secondRuns.empty());
}

// A window whose frame callback fails: a click is a new page, as TFormMain's is.
class FailingForm : public Runtime::TForm {
 public:
  explicit FailingForm(MyTime::TimerCallback callback) : callback_(callback) {}
  void FormCreate() override {
    MyTime::StartFrameLoop(*this);
    MyTime::SetTimerSlot(0, 100, callback_);
  }
  void WndProc(unsigned message) override {
    if (message == Runtime::WM_FRAMELOOP) MyTime::RunFrameLoop();
  }
  void PntMainMouseDown(Runtime::MouseButton, int, int, int) override {
    ++clicks;
    MyTime::ForgetFailure();
  }
  int clicks = 0;

 private:
  MyTime::TimerCallback callback_;
};

void ThrowOnce() {
  RecordFirst();
  if (firstRuns.size() == 1) throw std::bad_alloc();
}

void ThrowRangeThenOutOfMemory() {
  RecordFirst();
  if (firstRuns.size() % 2 == 1) throw Host::RangeError();
  throw std::bad_alloc();
}

// A failed frame shows its box and the animation goes on: the next frame runs at its time. A frame
// that keeps failing shows each message once until the page changes (a click), not ten times a
// second.
TEST_F(FrameLoopTest, FailingFrameShowsItsBoxAndTheLoopGoesOn) {
  struct Case {
    const char* name;
    MyTime::TimerCallback callback;
    std::vector<std::string> shown;  // UTF-8
  };
  const std::string range = "範囲チェックエラー.", memory = "メモリが不足しています.";
  const Case cases[] = {
      {"throws once", ThrowOnce, {memory}},
      {"keeps throwing, a click between", ThrowRange, {range, range}},
      {"alternating messages", ThrowRangeThenOutOfMemory, {range, memory, range, memory}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(0);
    FailingForm form(c.callback);
    Runtime::CreateForm(form);
    backend_->FeedClickAt(450);
    backend_->FeedCloseAt(950);
    EXPECT_EQ(Runtime::Run(), 0);
    EXPECT_EQ(firstRuns, (std::vector<std::uint32_t>{101, 202, 303, 404, 505, 606, 707, 808, 909}));
    EXPECT_EQ(form.clicks, 1);
    std::vector<std::string> shown;
    for (const auto& box : backend_->Boxes()) shown.push_back(Host::Utf8FromCp932(box.text));
    EXPECT_EQ(shown, c.shown);
  }
}

class FrameRateTest : public FrameLoopTest {};

TEST_F(FrameRateTest, ReportsOnceASecondAndBlanksHalfASecondLater) {
  struct Step {
    std::uint32_t at;
    int expected;
  };
  // The first call reports at once (sample time 0) with a count of 1.
  const Step steps[] = {
      {5000, 1},                                   // report, sample time := 5000
      {5100, -1}, {5499, -1},                      // first half second: no change
      {5500, -2}, {5600, -1}, {5999, -1},          // blank exactly once
      {6000, 6},                                   // every call since the report, this one included
      {6499, -1}, {6500, -2}, {6501, -1}, {7200, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    backend_->SetMilliseconds(step.at);
    EXPECT_EQ(MyTime::SampleFrameRate(), step.expected);
  }
}

TEST_F(FrameRateTest, FirstReportWithTheClocksTopBitSet) {
  backend_->SetMilliseconds(0x80000010u);
  EXPECT_EQ(MyTime::SampleFrameRate(), 1);
  backend_->SetMilliseconds(0x80000010u + 600);
  EXPECT_EQ(MyTime::SampleFrameRate(), -2);
}

}  // namespace

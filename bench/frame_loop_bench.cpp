// Processor share of the frame loop on a real clock: the loop as built (it waits between passes)
// beside the plain loop that spins, both running the real frame callback ten times a second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "story/UnitStory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kFrameInterval = 100;
constexpr auto kRunLength = std::chrono::milliseconds(1000);

// The off-screen window on the machine's clock: waiting sleeps, and the window closes by itself
// once the run length has passed.
class RealClockBackend : public Runtime::OffscreenBackend {
 public:
  RealClockBackend() : start_(Clock::now()), closeAt_(start_ + kRunLength) {}

  std::uint32_t Milliseconds() override {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    return static_cast<std::uint32_t>(elapsed.count());
  }
  bool PollEvent(Runtime::InputEvent& event) override {
    if (closed_ || Clock::now() < closeAt_) return false;
    closed_ = true;
    event = Runtime::InputEvent();
    event.type = Runtime::InputEvent::Type::Close;
    return true;
  }
  void WaitEvent(std::uint32_t timeoutMs) override {
    auto until = closeAt_;
    if (timeoutMs != Runtime::kWaitForever) until = std::min(until, Clock::now() + std::chrono::milliseconds(timeoutMs));
    std::this_thread::sleep_until(until);
  }

 private:
  Clock::time_point start_;
  Clock::time_point closeAt_;
  bool closed_ = false;
};

// The bundled sample's first page on the stage, a fresh application on the real clock.
void StartRun() {
  static bool staged = false;
  if (!staged) {
    if (chdir(VESTREL_SOURCE_DIR "/sample") != 0) return;
    Runtime::InitializeApplication(std::make_unique<Runtime::OffscreenBackend>());
    UnitBmp::CreateStageSurfaces();
    UnitStory::LoadStory();
    UnitStory::AdvanceStory();
    staged = true;
  }
  Runtime::InitializeApplication(std::make_unique<RealClockBackend>());
  MyTime::ResetMyTime();
}

// The loop with only the timed callback: no waiting, the processor runs it flat out.
void SpinningFrameLoop() {
  std::uint32_t last = Runtime::timeGetTime();
  for (;;) {
    Runtime::PumpMessages();
    const std::uint32_t now = Runtime::timeGetTime();
    if (now - last > static_cast<std::uint32_t>(kFrameInterval)) {
      UnitBmp::RenderFrame();
      last = now;
    }
    if (Runtime::QuitRequested()) return;
  }
}

void ReportShare(benchmark::State& state, double cpuSeconds, double wallSeconds) {
  state.counters["cpu_share_percent"] = 100.0 * cpuSeconds / wallSeconds;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_FrameLoopWaiting(benchmark::State& state) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    StartRun();
    const double cpuStart = ThreadCpuSeconds();
    const auto wallStart = Clock::now();
    MyTime::SetTimerSlot(0, kFrameInterval, UnitBmp::RenderFrame);
    MyTime::RunFrameLoop();
    cpu += ThreadCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
  }
  ReportShare(state, cpu, wall);
}
BENCHMARK(BM_FrameLoopWaiting)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameLoopSpinning(benchmark::State& state) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    StartRun();
    const double cpuStart = ThreadCpuSeconds();
    const auto wallStart = Clock::now();
    SpinningFrameLoop();
    cpu += ThreadCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
  }
  ReportShare(state, cpu, wall);
}
BENCHMARK(BM_FrameLoopSpinning)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

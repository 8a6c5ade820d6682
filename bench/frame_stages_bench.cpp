// The stages of a frame in a real window, as processor time of this thread: the text (both
// passes), the dissolve, the put (converting the screen into the window's pixels and showing
// the paint box) and the loop (pumping events, and waiting where frames are apart).
// Hot: frames back to back; idle: 100 ms between frames, as the player runs them, so caches and
// the processor start cold. Needs a display: standing_page.py runs it under its Xvfb. The story is
// the current folder's dat/story.txt when there is one, else the bundled sample's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <memory>

#include "graphics/Dissolve.h"
#include "graphics/UnitBmp.h"
#include "host/Random.h"
#include "image/Xrgb.h"
#include "runtime/Application.h"
#include "runtime/WindowBackend.h"
#include "story/UnitStory.h"

namespace {

constexpr std::uint32_t kIdleMs = 100;

double CpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

class StageForm : public Runtime::TForm {};

// A shown window with the paint box wholly visible, and the story's first page on the stage.
void StartWindow() {
  static StageForm form;
  static bool started = false;
  if (started) return;
  started = true;
  if (access("dat/story.txt", R_OK) != 0 && chdir(VESTREL_SOURCE_DIR "/sample") != 0) return;
  Runtime::InitializeApplication(Runtime::CreateWindowBackend());
  Runtime::CreateForm(form);
  Runtime::SetClientSize(Runtime::kPictureWidth, Runtime::kPictureHeight);
  Runtime::Panel().SetBounds(0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight);
  Runtime::Panel().SetVisible(true);
  Runtime::CurrentBackend().ShowMainWindow();
  UnitBmp::CreateStageSurfaces();
  UnitStory::LoadStory();
  UnitStory::AdvanceStory();
  Host::SetRandomSeed(20240601);
}

void BM_FrameStages(benchmark::State& state) {
  StartWindow();
  const bool idle = state.range(0) != 0;
  double text = 0, dissolve = 0, put = 0, loop = 0;
  for (auto _ : state) {
    const double start = CpuMicroseconds();
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::boxed);
    const double afterBoxed = CpuMicroseconds();
    Dissolve::Step(UnitBmp::ScreenRows(), UnitBmp::PageRows());
    const double afterDissolve = CpuMicroseconds();
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::clear);
    const double afterClear = CpuMicroseconds();
    // The conversion into the window's pixels and the put are one call.
    Image::TBitmap& screen = UnitBmp::ScreenSurface();
    Runtime::BitBlt(Runtime::PaintBox(), 0, 0, screen.Width(), screen.Height(), screen, 0, 0);
    const double afterPut = CpuMicroseconds();
    Runtime::PumpMessages();
    if (idle) Runtime::WaitForMessage(kIdleMs);
    const double end = CpuMicroseconds();
    text += (afterBoxed - start) + (afterClear - afterDissolve);
    dissolve += afterDissolve - afterBoxed;
    put += afterPut - afterClear;
    loop += end - afterPut;
    state.SetIterationTime((end - start) / 1e6);
  }
  const auto perFrame = [&](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
  state.counters["text_us"] = perFrame(text);
  state.counters["dissolve_us"] = perFrame(dissolve);
  state.counters["put_us"] = perFrame(put);
  state.counters["loop_us"] = perFrame(loop);
  state.counters["frame_us"] = perFrame(text + dissolve + put + loop);
  state.SetLabel(std::string(idle ? "idle 100 ms, " : "hot, ") + "dissolve kernel " +
                 Dissolve::KernelName(Dissolve::KernelFor(UnitBmp::ScreenRows(), UnitBmp::PageRows())));
}
BENCHMARK(BM_FrameStages)->ArgName("idle")->Arg(0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStages)->ArgName("idle")->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

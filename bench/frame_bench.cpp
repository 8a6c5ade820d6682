// The dissolve step beside a plain pixel-by-pixel walk, each dissolve kernel, and a whole frame with
// three lines of text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameStage.h"
#include "graphics/Dissolve.h"
#include "graphics/UnitBmp.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "tests/support/DistinctKanji.h"
#include "tests/support/ReferenceDissolve.h"

namespace {

// Three lines of 2000 kanji each, no kanji twice on the page: far more glyphs than a frame shows.
std::vector<std::string> LongKanjiLines() {
  constexpr std::size_t kPerLine = 2000;
  return {Testing::DistinctKanji(kPerLine), Testing::DistinctKanji(kPerLine, kPerLine),
          Testing::DistinctKanji(kPerLine, 2 * kPerLine)};
}

void SetUpStage(const std::vector<std::string>& textLines) {
  static bool initialised = false;
  if (!initialised) {
    Runtime::InitializeApplication(std::make_unique<Runtime::OffscreenBackend>());
    initialised = true;
  }
  FrameStage::SetUpStage(textLines);
}

void BM_DissolveReference(benchmark::State& state) {
  SetUpStage({});
  for (auto _ : state) {
    Reference::DissolveStep(UnitBmp::ScreenRows(), UnitBmp::PageRows());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 598 * 398);
}
BENCHMARK(BM_DissolveReference)->Unit(benchmark::kMicrosecond);

void BM_DissolveStep(benchmark::State& state) {
  SetUpStage({});
  for (auto _ : state) {
    UnitBmp::DissolveStep();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 598 * 398);
}
BENCHMARK(BM_DissolveStep)->Unit(benchmark::kMicrosecond);

// Each kernel this processor runs.
void BM_DissolveKernel(benchmark::State& state) {
  SetUpStage({});
  const auto kernel = static_cast<Dissolve::Kernel>(state.range(0));
  bool runs = false;
  for (Dissolve::Kernel available : Dissolve::AvailableKernels()) runs = runs || available == kernel;
  if (!runs) {
    state.SkipWithError("the processor cannot run this kernel");
    return;
  }
  for (auto _ : state) {
    Dissolve::StepWith(kernel, UnitBmp::ScreenRows(), UnitBmp::PageRows());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 598 * 398);
  state.SetLabel(Dissolve::KernelName(kernel));
}
BENCHMARK(BM_DissolveKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(Dissolve::Kernel::portable))
    ->Arg(static_cast<int>(Dissolve::Kernel::avx2))
    ->Arg(static_cast<int>(Dissolve::Kernel::avx512))
    ->Unit(benchmark::kMicrosecond);

// RenderFrame: boxed text, the step, clear text and the copy into the paint box.
void BM_RenderFrameThreeLines(benchmark::State& state) {
  SetUpStage(FrameStage::ShortLines());
  UnitBmp::RenderFrame();  // the glyphs are cached from the first frame on
  for (auto _ : state) {
    UnitBmp::RenderFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderFrameThreeLines)->Unit(benchmark::kMicrosecond);

// The same frame with three lines of 2000 distinct kanji each: beside the one above, the cost of
// text that is mostly off the picture.
void BM_RenderFrameLongKanjiLines(benchmark::State& state) {
  SetUpStage(LongKanjiLines());
  UnitBmp::RenderFrame();
  for (auto _ : state) {
    UnitBmp::RenderFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderFrameLongKanjiLines)->Unit(benchmark::kMicrosecond);

// Drawing the three lines twice, as every frame does, on its own.
void BM_TextLinesTwice(benchmark::State& state) {
  SetUpStage(FrameStage::ShortLines());
  for (auto _ : state) {
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::boxed);
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::clear);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextLinesTwice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

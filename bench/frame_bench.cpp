// The dissolve step beside a plain pixel-by-pixel walk, and a whole frame with three lines of text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/MyCg.h"
#include "graphics/UnitBmp.h"
#include "host/Application.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "host/offscreen/Offscreen.h"
#include "page/UnitCommon.h"
#include "tests/support/DistinctKanji.h"
#include "tests/support/ReferenceDissolve.h"

namespace {

// Three lines of a story-like page.
std::vector<std::string> ShortLines() {
  return {Host::Cp932("春の日差しが、静かな町並みを照らしていた。"), Host::Cp932("「おはよう」と彼女は小さな声で言った。"),
          Host::Cp932("今日は、何か良いことが起こりそうな気がする。")};
}

// Three lines of 2000 kanji each, no kanji twice on the page: far more glyphs than a frame shows.
std::vector<std::string> LongKanjiLines() {
  constexpr std::size_t kPerLine = 2000;
  return {Testing::DistinctKanji(kPerLine), Testing::DistinctKanji(kPerLine, kPerLine),
          Testing::DistinctKanji(kPerLine, 2 * kPerLine)};
}

void SetUpStage(const std::vector<std::string>& textLines) {
  static bool initialised = false;
  if (!initialised) {
    Host::InitializeApplication(std::make_unique<Host::OffscreenBackend>());
    initialised = true;
  }
  UnitCommon::ClearTextLines();
  UnitBmp::CreateStageSurfaces();
  // A page with detail everywhere, so the copies are not all the same bytes.
  Host::TBitmap& cg = UnitBmp::CgSurface();
  for (int y = 0; y < cg.Height(); ++y) {
    std::uint8_t* row = Host::RowAddress(cg, y);
    for (int x = 0; x < cg.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x);
      row[3 * x + 1] = static_cast<std::uint8_t>(y);
      row[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
    }
  }
  for (const std::string& line : textLines) UnitCommon::AddTextLine(line);
  UnitBmp::ComposePage();
  Host::SetRandomSeed(20240601);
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

// RenderFrame: boxed text, the step, clear text and the copy into the paint box.
void BM_RenderFrameThreeLines(benchmark::State& state) {
  SetUpStage(ShortLines());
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
  SetUpStage(ShortLines());
  for (auto _ : state) {
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::boxed);
    UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::clear);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextLinesTwice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

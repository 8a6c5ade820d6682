// bench/web/frame_bench_web.cpp -- a frame in the browser, part by part: the dissolve step, the text
// drawn twice, the copy to the canvas (BGR rows to RGBA, then putImageData) and the whole frame,
// each timed over 400 runs. Run by frame_bench.mjs in headless Chromium, beside the native
// frame_bench; prints one line of JSON: milliseconds per run, median and mean, for each part.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "bench/FrameStage.h"
#include "graphics/UnitBmp.h"
#include "runtime/Application.h"
#include "runtime/WindowBackend.h"

namespace {

constexpr int kWarmUpRuns = 20;
// The browser's clock ticks in steps of 0.1 ms, so runs are timed in batches.
constexpr int kBatches = 40;
constexpr int kRunsPerBatch = 10;

double Milliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Measure(const char* name, const std::function<void()>& run) {
  for (int i = 0; i < kWarmUpRuns; ++i) run();
  std::vector<double> times;
  for (int batch = 0; batch < kBatches; ++batch) {
    const double start = Milliseconds();
    for (int i = 0; i < kRunsPerBatch; ++i) run();
    times.push_back((Milliseconds() - start) / kRunsPerBatch);
  }
  std::sort(times.begin(), times.end());
  const double mean = std::accumulate(times.begin(), times.end(), 0.0) / kBatches;
  char line[160];
  std::snprintf(line, sizeof line, "\"%s\": {\"median\": %.4f, \"mean\": %.4f}", name, times[kBatches / 2], mean);
  return line;
}

}  // namespace

int main() {
  Runtime::InitializeApplication(Runtime::CreateWindowBackend());
  Runtime::CurrentBackend().CreateMainWindow("Vestrel frame benchmark");
  FrameStage::SetUpStage(FrameStage::ShortLines());
  UnitBmp::RenderFrame();  // the glyphs are cached from the first frame on
  const std::string parts[] = {
      Measure("dissolve", [] { UnitBmp::DissolveStep(); }),
      Measure("text", [] {
        UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::boxed);
        UnitBmp::DrawTextLines(UnitBmp::ScreenSurface(), UnitBmp::TextMode::clear);
      }),
      Measure("present", [] {
        Runtime::BitBlt(Runtime::PaintBox(), 0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight, UnitBmp::ScreenSurface(), 0, 0);
      }),
      Measure("frame", [] { UnitBmp::RenderFrame(); }),
  };
  std::printf("{%s, %s, %s, %s}\n", parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str());
  std::fflush(stdout);
  Runtime::FinalizeApplication();
  std::exit(0);
}

// bench/back_page_bench.cpp -- going back a page on page 50,000 of a story with a picture on every page,
// beside going back on page 5 of the same story (the cost must not grow with the page number), and
// going to page 5 from page 50,000. Also the start-up setting that brings the story to page 50,000
// (--page 50000), the way there for the others, timed once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/UnitBmp.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "story/UnitStory.h"
#include "tools/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFarPage = 50000;
constexpr int kNearPage = 5;
constexpr int kPages = kFarPage + 10;
// The pages take their pictures in turn from this many 600 x 400 files.
constexpr int kPictures = 7;

// The story folder this run made, removed when it ends.
struct MadeFolder {
  fs::path folder;
  ~MadeFolder() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};
MadeFolder made;

// A story folder under the temporary folder with dat/story.txt of kPages pages of two lines, each
// with its picture; made once, the current folder from then on.
void EnterStory() {
  if (!made.folder.empty()) return;
  made.folder = fs::temp_directory_path() / ("vestrel-back-page-" + std::to_string(getpid()));
  fs::create_directories(made.folder / "dat");
  std::string script;
  for (int page = 1; page <= kPages; ++page) {
    script += "#cg picture" + std::to_string(page % kPictures) + ".bmp\n";
    script += "Page " + std::to_string(page) + " of the story, its first line.\nAnd its second line.\n@\n";
  }
  std::ofstream(made.folder / "dat" / "story.txt", std::ios::binary) << script;
  for (int i = 0; i < kPictures; ++i) {
    Image::TBitmap picture;
    picture.SetPixelFormat(Image::TPixelFormat::pf24bit);
    picture.SetSize(600, 400);
    picture.Pixels()[0] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> bmp = BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(picture));
    std::ofstream(made.folder / "dat" / ("picture" + std::to_string(i) + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  fs::current_path(made.folder);
}

// The story loaded afresh, brought to `page` by the start-up setting.
void StartAt(int page) {
  static bool initialised = false;
  if (!initialised) {
    Runtime::InitializeApplication(std::make_unique<Runtime::OffscreenBackend>());
    UnitBmp::CreateStageSurfaces();
    initialised = true;
  }
  EnterStory();
  UnitStory::ResetStory();
  UnitStory::LoadStory();
  UnitStory::SetStartPage(page);
  UnitStory::ShowStartPage();
}

// Also the way to page 50,000 for the benchmarks after it, which run in the order they are listed.
void BM_StartAtPage50000(benchmark::State& state) {
  for (auto _ : state) StartAt(kFarPage);
  if (UnitStory::PageNumber() != kFarPage) state.SkipWithError("the story did not reach page 50,000");
}
BENCHMARK(BM_StartAtPage50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Going back from the page given to the one before; the click back to it is not timed.
void BM_BackOnPage(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  if (UnitStory::PageNumber() != page) StartAt(page);
  for (auto _ : state) {
    UnitStory::ShowPageAgain(page - 1);
    state.PauseTiming();
    UnitStory::AdvanceStory();
    state.ResumeTiming();
  }
  if (UnitStory::PageNumber() != page) state.SkipWithError("the click did not come back");
}
BENCHMARK(BM_BackOnPage)->Arg(kFarPage)->Arg(kNearPage)->Unit(benchmark::kMillisecond);

// Once, from where the start-up setting brought the story: page 5 is then the story's last shown.
void BM_GoToPage5FromPage50000(benchmark::State& state) {
  StartAt(kFarPage);
  for (auto _ : state) UnitStory::ShowPageAgain(kNearPage);
  if (UnitStory::PageNumber() != kNearPage) state.SkipWithError("the story is not on page 5");
}
BENCHMARK(BM_GoToPage5FromPage50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

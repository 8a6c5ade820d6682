// bench/back_page_bench.cpp -- going back a page on page 1000 of a 2000-page story (the story read
// again, unseen, to page 999), beside its reference: the same 999 pages reached by clicks. Stories
// of text alone, and with a 600 x 400 picture on every tenth page and on every page.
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
#include "script/MyScript.h"
#include "story/UnitStory.h"
#include "tools/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 2000;
constexpr int kBackFrom = 1000;

// The story folders this run made, removed when it ends.
struct MadeFolders {
  std::vector<fs::path> folders;
  ~MadeFolders() {
    std::error_code ignored;
    for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
  }
};
MadeFolders made;

// A story folder under the temporary folder with dat/story.txt of kPages pages of two lines, a
// picture every `every` pages (0: none), made once per kind; the current folder is it.
void EnterStory(int every) {
  static int entered = -1;
  if (entered == every) return;
  const fs::path folder = fs::temp_directory_path() / ("vestrel-back-page-" + std::to_string(getpid()) + "-" + std::to_string(every));
  made.folders.push_back(folder);
  fs::create_directories(folder / "dat");
  std::string script;
  for (int page = 1; page <= kPages; ++page) {
    if (every > 0 && page % every == 0) script += "#cg picture.bmp\n";
    script += "Page " + std::to_string(page) + " of the story, its first line.\nAnd its second line.\n@\n";
  }
  std::ofstream(folder / "dat" / "story.txt", std::ios::binary) << script;
  Image::TBitmap picture;
  picture.SetPixelFormat(Image::TPixelFormat::pf24bit);
  picture.SetSize(600, 400);
  const std::vector<std::uint8_t> bmp = BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(picture));
  std::ofstream(folder / "dat" / "picture.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  fs::current_path(folder);
  entered = every;
}

void StartStory(int every) {
  static bool initialised = false;
  if (!initialised) {
    Runtime::InitializeApplication(std::make_unique<Runtime::OffscreenBackend>());
    UnitBmp::CreateStageSurfaces();
    initialised = true;
  }
  EnterStory(every);
  UnitStory::ResetStory();
  UnitStory::LoadStory();
  UnitStory::ShowStartPage();
}

void BM_ClicksToPage999(benchmark::State& state) {
  const int every = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    StartStory(every);
    state.ResumeTiming();
    while (UnitStory::PageNumber() < kBackFrom - 1) UnitStory::AdvanceStory();
  }
}
BENCHMARK(BM_ClicksToPage999)->Arg(0)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BackFromPage1000(benchmark::State& state) {
  const int every = static_cast<int>(state.range(0));
  StartStory(every);
  while (UnitStory::PageNumber() < kBackFrom) UnitStory::AdvanceStory();
  for (auto _ : state) {
    UnitStory::ShowPageAgain(kBackFrom - 1);
    state.PauseTiming();
    UnitStory::AdvanceStory();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BackFromPage1000)->Arg(0)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

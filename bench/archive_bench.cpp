// bench/archive_bench.cpp -- a story in a zip against its count of files (1,000, 3,000, 100,000),
// beside the same story as a folder: opening the story (the archive listed, its index and story
// folder found; the folder's dat/ listed), and opening one of its files and reading it, in order
// (each file after the one before, as a story's pictures come) and going back (each before the one
// before, which walks the headers from the start). Costs that grow with the count as the folder's
// do are linear. "read/file" counts the bytes read of the archive's file per file opened.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/Archive.h"
#include "host/Files.h"
#include "opening/UnitOpen.h"
#include "tests/support/StoredArchives.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 256;
const std::vector<std::int64_t> kCounts = {1000, 3000, 100000};

std::string FileName(std::size_t index) { return "f" + std::to_string(100000 + index) + ".bin"; }

// The story of count files written once as a folder and as a zip, in a folder removed at the end.
struct Story {
  fs::path folder;
  fs::path zip;
};

class Stories {
 public:
  ~Stories() {
    if (!root_.empty()) fs::remove_all(root_);
  }

  const Story& Of(std::size_t count) {
    if (root_.empty()) root_ = fs::temp_directory_path() / ("vestrel-archive-bench-" + std::to_string(getpid()));
    auto found = stories_.find(count);
    if (found != stories_.end()) return found->second;
    Story story{root_ / std::to_string(count), root_ / (std::to_string(count) + ".zip")};
    fs::create_directories(story.folder / "dat");
    Testing::Files files{{"dat/story.txt", "#end\n"}};
    for (std::size_t i = 1; i < count; ++i) files.emplace_back("dat/" + FileName(i), std::string(kFileBytes, 'x'));
    for (const auto& [name, data] : files) std::ofstream(story.folder / name, std::ios::binary) << data;
    std::ofstream(story.zip, std::ios::binary) << Testing::StoredZip(files);
    return stories_.emplace(count, story).first->second;
  }

 private:
  fs::path root_;
  std::map<std::size_t, Story> stories_;
};

Stories stories;

std::shared_ptr<Testing::CountingFile> OpenCounted(const fs::path& zip) {
  return std::make_shared<Testing::CountingFile>(Host::OpenRandomAccessFile(zip.string()));
}

void OpenStoryInZip(benchmark::State& state) {
  const Story& story = stories.Of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const Host::Archive archive(OpenCounted(story.zip));
    const std::vector<std::string> folder = UnitOpen::StoryFolderIn(archive.Files(), "bench");
    benchmark::DoNotOptimize(UnitOpen::StoryFilesIn(archive.Files(), folder).size());
  }
  state.SetComplexityN(state.range(0));
}

void ListStoryFolder(benchmark::State& state) {
  const Story& story = stories.Of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(story.folder / "dat")) files += entry.is_regular_file();
    benchmark::DoNotOptimize(files);
  }
  state.SetComplexityN(state.range(0));
}

std::size_t ReadAll(Host::PackedFile& file) {
  std::uint8_t buffer[kFileBytes + 1];
  return static_cast<std::size_t>(file.Read(buffer));
}

// Opens and reads the archive's files, the index of each next one given by step from the last.
void OpenFilesInZip(benchmark::State& state, bool goingBack) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Story& story = stories.Of(count);
  const std::shared_ptr<Testing::CountingFile> file = OpenCounted(story.zip);
  const Host::Archive archive(file);
  file->bytesRead = 0;
  std::size_t index = goingBack ? count - 1 : 1;
  std::int64_t opened = 0;
  for (auto _ : state) {
    const Host::Archive::Entry* entry = archive.Find({"dat", FileName(index)});
    benchmark::DoNotOptimize(ReadAll(*archive.Open(*entry)));
    index = goingBack ? (index == 1 ? count - 1 : index - 1) : (index + 1 == count ? 1 : index + 1);
    ++opened;
  }
  state.counters["read/file"] = static_cast<double>(file->bytesRead) / static_cast<double>(opened);
  state.SetComplexityN(state.range(0));
}

void OpenFileInOrderInZip(benchmark::State& state) { OpenFilesInZip(state, false); }
void OpenFileGoingBackInZip(benchmark::State& state) { OpenFilesInZip(state, true); }

void OpenFileInFolder(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Story& story = stories.Of(count);
  std::size_t index = 1;
  for (auto _ : state) {
    Host::InputFile file((story.folder / "dat" / FileName(index)).string(), Host::InputFile::PathKind::native);
    std::uint8_t buffer[kFileBytes + 1];
    benchmark::DoNotOptimize(file.Read(buffer));
    index = index + 1 == count ? 1 : index + 1;
  }
  state.SetComplexityN(state.range(0));
}

void Counts(benchmark::internal::Benchmark* bench) {
  for (const std::int64_t count : kCounts) bench->Arg(count);
  bench->Unit(benchmark::kMicrosecond)->Complexity();
}

BENCHMARK(OpenStoryInZip)->Apply(Counts);
BENCHMARK(ListStoryFolder)->Apply(Counts);
BENCHMARK(OpenFileInOrderInZip)->Apply(Counts);
BENCHMARK(OpenFileGoingBackInZip)->Apply(Counts);
BENCHMARK(OpenFileInFolder)->Apply(Counts);

}  // namespace

BENCHMARK_MAIN();

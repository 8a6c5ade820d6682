// bench/story_memory_bench.cpp -- the memory a story takes to load: 32 MiB of blank lines (the
// worst case per byte) and of short text lines, read by the player's LoadScript beside a plain
// reading into one string per line. Every allocation of this program is counted, so the figures
// are bytes, and the ratio between the two is the gain.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "script/MyScript.h"

namespace {

std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace {

constexpr std::size_t kStoryBytes = std::size_t{32} << 20;

struct Story {
  const char* name;
  std::string line;  // repeated, each with its LF, up to kStoryBytes
};

const Story kStories[] = {
    {"blank lines", ""},
    {"short text lines", "a page of text"},
};

// Writes the story to a file once; returns its path and its number of lines.
std::pair<std::string, std::size_t> StoryFile(const Story& story) {
  const std::string path = "/tmp/vestrel-story-memory-" + std::to_string(getpid()) + "-" + std::to_string(&story - kStories);
  const std::string line = story.line + "\n";
  const std::size_t lines = kStoryBytes / line.size();
  std::string text;
  text.reserve(lines * line.size());
  for (std::size_t i = 0; i < lines; ++i) text += line;
  std::ofstream(path, std::ios::binary) << text;
  return {path, lines};
}

// Runs a load once per iteration and reports what it took: the most memory held at any moment
// during the load, what stays held after it, both per line, and the peak over the file's size.
template <typename Load, typename Release>
void MeasureLoad(benchmark::State& state, Load load, Release release) {
  const Story& story = kStories[state.range(0)];
  const auto [path, lines] = StoryFile(story);
  state.SetLabel(story.name);
  std::size_t peak = 0;
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = liveBytes;
    peakBytes = liveBytes;
    load(path);
    peak = peakBytes - before;
    held = liveBytes - before;
    state.PauseTiming();
    release();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  const auto perLine = [&](std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(lines); };
  state.counters["peak_bytes_per_line"] = perLine(peak);
  state.counters["held_bytes_per_line"] = perLine(held);
  state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(kStoryBytes);
}

void BM_LoadScriptMemory(benchmark::State& state) {
  MeasureLoad(
      state, [](const std::string& path) { MyScript::LoadScript(path, false); }, [] { MyScript::ResetScript(); });
}
BENCHMARK(BM_LoadScriptMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reference: the file read line by line into one string per line, as a plain store would keep it.
std::vector<std::string> referenceLines;

void BM_ReferenceLinesMemory(benchmark::State& state) {
  MeasureLoad(
      state,
      [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) referenceLines.push_back(line);
      },
      [] { std::vector<std::string>().swap(referenceLines); });
}
BENCHMARK(BM_ReferenceLinesMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

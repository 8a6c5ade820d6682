// bench/script_bench.cpp -- loading a 100 000-line script, beside a plain std::getline reading of the same file;
// listing the characters its text lines show, beside the loading it follows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"

namespace {

constexpr int kLines = 100000;

// A story-like mix: Japanese and English text, comments, markers, pictures and blank lines, CR LF.
std::string MakeScript() {
  const std::string lines[] = {
      Host::Cp932("遠い海の向こうから、小さな船がやって来た。"),
      Host::Cp932("波はおだやかで、空はどこまでも青い。 // 一ページ目"),
      "Far away, a little bell was ringing.",
      Host::Cp932("　@page"),
      "",
      "#cg sea.bmp",
      Host::Cp932("「旅の方、今夜はここで休みなさい」"),
      "// a comment line",
      "#notext",
      "@",
  };
  std::string script;
  for (int i = 0; i < kLines; ++i) script += lines[i % std::size(lines)] + "\r\n";
  return script;
}

const std::string& ScriptPath() {
  static const std::string path = [] {
    std::string name = "/tmp/vestrel-script-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream(name, std::ios::binary) << MakeScript();
    return name;
  }();
  return path;
}

void BM_LoadScript(benchmark::State& state) {
  const std::string& path = ScriptPath();
  for (auto _ : state) {
    MyScript::LoadScript(path, false);
    benchmark::DoNotOptimize(MyScript::ScriptLines().text.data());
  }
  if (MyScript::ScriptLines().count != kLines + 1) state.SkipWithError("wrong number of lines");
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

// The reading and line splitting alone, from bytes already in memory.
void BM_LoadScriptText(benchmark::State& state) {
  const std::string script = MakeScript();
  for (auto _ : state) {
    MyScript::LoadScriptText(script, false);
    benchmark::DoNotOptimize(MyScript::ScriptLines().text.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadScriptText)->Unit(benchmark::kMillisecond);

// The characters the text lines show (what the web player asks the page's face for), once the
// script is loaded: beside BM_LoadScriptText, which it follows on every load.
void BM_ShownCharacters(benchmark::State& state) {
  MyScript::LoadScriptText(MakeScript(), false);
  for (auto _ : state) benchmark::DoNotOptimize(UnitStory::ShownCharacters().data());
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ShownCharacters)->Unit(benchmark::kMillisecond);

// Reference: the same file read line by line into a vector, with no comment or marker handling.
void BM_GetlineReference(benchmark::State& state) {
  const std::string& path = ScriptPath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GetlineReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(ScriptPath().c_str());
  return 0;
}

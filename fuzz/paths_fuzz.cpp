// fuzz/paths_fuzz.cpp -- names a story gives, resolved like Windows names in a small folder tree.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "host/Paths.h"

namespace {

namespace fs = std::filesystem;

std::string folder;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A folder whose names differ in letter case and in encoding, so every way of matching is taken:
// dat/ and DAT/, two pictures that match each other ignoring case, and 海 as UTF-8 and as raw
// code page 932 bytes. Its path is ASCII, so it reads the same as code page 932.
bool Prepare() {
  std::string pattern = (fs::temp_directory_path() / "vestrel-paths-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  const fs::path root = pattern;
  for (const char* name : {"dat/Sea.bmp", "dat/SEA.BMP", "dat/story.TXT", "DAT/x.bmp", "dat/sub/Pic.bmp",
                           "dat/\xE6\xB5\xB7.bmp", "dat/\x8A\x43.BMP", "dat/\x83\x61.bmp"}) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << name;
  }
  folder = pattern;
  std::atexit(RemoveFolder);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Prepare();
  (void)ready;
  const std::string path = folder + "\\" + std::string(reinterpret_cast<const char*>(data), size);
  const std::string native = Host::NativePath(path);
  // Each byte of a code page 932 name becomes at most three bytes of UTF-8 (U+FFFD for a bad one);
  // a name found ignoring case is as long as the one asked for.
  if (native.size() > 3 * path.size() + 1) std::abort();
  return 0;
}

// fuzz/story_files_fuzz.cpp -- a list of paths as the web page hands it over (one a line): the names
// kept, every kept file found again by its own names, and the story folder and its dat/ files found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileList.h"
#include "opening/UnitOpen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Host::FileList files;
  for (std::size_t at = 0; at <= input.size();) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    if (std::optional<std::vector<std::string>> names = Host::FileNames(input.substr(at, end - at))) {
      // Every kept name is a name: not empty, not "..", not hidden.
      for (const std::string& name : *names) {
        if (name.empty() || name == ".." || name[0] == '.') std::abort();
      }
      files.Add(std::move(*names));
    }
    at = end + 1;
  }
  for (std::size_t file = 0; file < files.Count(); ++file) {
    // A file is found by its own names: itself, or one that is spelled the same.
    const std::optional<std::size_t> found = files.Find(files.Names(file));
    if (!found || files.Names(*found) != files.Names(file)) std::abort();
  }
  const std::set<std::vector<std::string>> folders = UnitOpen::StoryFoldersIn(files);
  if (folders.size() == 1) {
    for (const std::size_t file : UnitOpen::StoryFilesIn(files, *folders.begin())) {
      if (UnitOpen::PathBelow(files.Names(file), *folders.begin()).empty()) std::abort();
    }
  }
  return 0;
}

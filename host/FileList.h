// host/FileList.h -- the files of a story listed by path, as the player names and finds them: which
// paths are left out, and a file found by its names ignoring the case of A to Z, as on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Host {

// The code page 932 names of a file's UTF-8 path ("/" or "\" between names; empty and "." names
// dropped), or nothing when the file is left out: a path with a ".." name, a NUL, or that starts at
// a root or drive, a name that code page 932 cannot hold, and everything under a name that starts with "."
// or is "__MACOSX" (what other systems add beside the files).
std::optional<std::vector<std::string>> FileNames(std::string_view path);

// Files by their names (code page 932, folders first), in the order they were added.
class FileList {
 public:
  // Adds a file; its number is the count of files added before it.
  void Add(std::vector<std::string> names);

  std::size_t Count() const { return files_.size(); }
  const std::vector<std::string>& Names(std::size_t file) const { return files_[file]; }

  // The number of the file at the names given, each found exactly, else as the one name of its
  // folder that matches it ignoring the case of A to Z; nothing when there is none (or several).
  // Looked up in an index: its cost does not grow with the count of files.
  std::optional<std::size_t> Find(const std::vector<std::string>& names) const;

 private:
  // A name's spellings in its folder, and the first file at each: folders are told apart by their
  // depth of files and the names above, and each name is kept folded as SameIgnoringCase folds it.
  struct Spelling {
    std::string name;
    std::size_t file = 0;
  };

  std::vector<std::vector<std::string>> files_;
  std::unordered_map<std::string, std::vector<Spelling>> index_;
};

}  // namespace Host

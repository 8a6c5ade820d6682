// host/FileList.cpp -- a story's files by path, with the player's rule for names.
#include "host/FileList.h"

#include <algorithm>

#include "host/CodePage.h"

namespace Host {
namespace {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The key of a name in the index: the depth of the files it is found among, the names above it,
// and the name folded.
std::string IndexKey(std::size_t depth, const std::vector<std::string>& names, std::size_t level,
                     const std::string& name) {
  std::string key = std::to_string(depth);
  for (std::size_t i = 0; i < level; ++i) (key += '\0') += names[i];
  (key += '\0') += FoldedCase(name);
  return key;
}

}  // namespace

std::optional<std::vector<std::string>> FileNames(std::string_view path) {
  // A NUL can be in no file's name; the index also uses it between names.
  if (path.empty() || IsPathSeparator(path[0]) || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    // "..", a drive ("C:" as the first name), what macOS and hidden files add.
    if (name == ".." || name[0] == '.' || name == "__MACOSX") return std::nullopt;
    if (names.empty() && name.size() == 2 && name[1] == ':') return std::nullopt;
    std::string cp932 = Cp932(name);
    if (Utf8FromCp932(cp932) != name) return std::nullopt;
    names.push_back(std::move(cp932));
  }
  if (names.empty()) return std::nullopt;
  return names;
}

void FileList::Add(std::vector<std::string> names) {
  const std::size_t file = files_.size();
  for (std::size_t level = 0; level < names.size(); ++level) {
    std::vector<Spelling>& spellings = index_[IndexKey(names.size(), names, level, names[level])];
    if (std::none_of(spellings.begin(), spellings.end(), [&](const Spelling& s) { return s.name == names[level]; })) {
      spellings.push_back({names[level], file});
    }
  }
  files_.push_back(std::move(names));
}

std::optional<std::size_t> FileList::Find(const std::vector<std::string>& names) const {
  // Level by level, as a folder on disk is searched, among the files as deep as the one asked for:
  // the exact name, else the one that matches ignoring case (several different ones: none).
  std::vector<std::string> chosen;
  for (std::size_t level = 0; level < names.size(); ++level) {
    const auto found = index_.find(IndexKey(names.size(), chosen, level, names[level]));
    if (found == index_.end()) return std::nullopt;
    const std::vector<Spelling>& spellings = found->second;
    auto spelling = std::find_if(spellings.begin(), spellings.end(), [&](const Spelling& s) { return s.name == names[level]; });
    if (spelling == spellings.end()) {
      if (spellings.size() != 1) return std::nullopt;
      spelling = spellings.begin();
    }
    if (level + 1 == names.size()) return spelling->file;
    chosen.push_back(spelling->name);
  }
  return std::nullopt;
}

}  // namespace Host

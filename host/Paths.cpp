// host/Paths.cpp -- program paths cut into names: what every platform shares.
#include "host/Paths.h"

#include "host/CodePage.h"

namespace Host {

// Walks by CharacterLength so a double-byte character's bytes stay together. For example,
// "\dat\\a.txt\" gives absolute true, names {"dat", "a.txt"} and folder true; the doubled
// separator only clears an empty name.
ProgramNames SplitProgramPath(const std::string& path) {
  ProgramNames split;
  std::string name;
  bool separatorLast = false;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = CharacterLength(path, i);
    separatorLast = length == 1 && (path[i] == '\\' || path[i] == '/');
    if (separatorLast) {
      if (i == 0) split.absolute = true;
      if (!name.empty()) split.names.push_back(name);
      name.clear();
    } else {
      name.append(path, i, length);
    }
    i += length;
  }
  if (!name.empty()) split.names.push_back(name);
  // A path of separators alone, such as "\", has no names, so it is not marked as a folder.
  split.folder = separatorLast && !split.names.empty();
  return split;
}

bool IsAbsoluteProgramPath(const std::string& path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  // Only an ASCII letter followed by ':' counts, so "C:story" is absolute even with no separator
  // after the colon.
  const bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':';
}

}  // namespace Host

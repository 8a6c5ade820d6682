// host/posix/Paths.cpp -- program paths to file-system paths on POSIX systems, where a name is a
// case-sensitive string of bytes.
//
// Stories come from Windows, where names ignore letter case and are stored in code page 932, so
// each name of a program path is taken as the first of these that exists in its folder: the name
// converted to UTF-8, the name's raw bytes, the one entry that matches the name ignoring the case
// of A to Z (an entry's UTF-8 name compared in code page 932). When a name has no match, or
// several entries match it ignoring case, the result is the plain UTF-8 conversion of the path,
// which names nothing.
#include "host/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/CodePage.h"

namespace Host {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool EntryExists(const std::string& nativePath) {
  struct stat info {};
  return lstat(nativePath.c_str(), &info) == 0;
}

// A folder entry's UTF-8 name in code page 932, so that it can be compared with a program's
// name; nothing when the name has characters that code page 932 lacks (or is no UTF-8).
std::optional<std::string> Cp932Name(std::string_view utf8) {
  std::string cp932 = Cp932(utf8);
  if (Utf8FromCp932(cp932) != utf8) return std::nullopt;
  return cp932;
}

// The entry of a folder ("" is the current one) that a code page 932 name stands for, or ""
// when there is none or several entries match it ignoring case.
std::string FindEntry(const std::string& folder, const std::string& name) {
  const std::string utf8 = Utf8FromCp932(name);
  // Exact spellings first: UTF-8, then the raw bytes that archives from Windows leave behind.
  if (EntryExists(Join(folder, utf8))) return utf8;
  if (name != utf8 && EntryExists(Join(folder, name))) return name;
  // Closed however the look-up ends, a conversion that throws included.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!listing) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view entryName = entry->d_name;
    // The entry's raw bytes, or its UTF-8 name converted, against the program's name.
    const std::optional<std::string> converted = Cp932Name(entryName);
    if (SameIgnoringCase(entryName, name) || (converted && SameIgnoringCase(*converted, name))) {
      ++matches;
      found = entryName;
    }
  }
  return matches == 1 ? found : std::string();
}

}  // namespace

std::string NativePath(const std::string& path) {
  const ProgramNames split = SplitProgramPath(path);
  const std::string root = split.absolute ? "/" : "";
  std::string resolved = root;
  bool found = true;
  for (const std::string& name : split.names) {
    const std::string entry = FindEntry(resolved, name);
    if (entry.empty()) {
      found = false;
      break;
    }
    resolved = Join(resolved, entry);
  }
  if (!found) {
    resolved = root;
    for (const std::string& name : split.names) resolved = Join(resolved, Utf8FromCp932(name));
  }
  if (split.folder) resolved += '/';
  return resolved;
}

bool NativeFileExists(const std::string& nativePath) {
  struct stat info {};
  return stat(nativePath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool NativeFolderExists(const std::string& nativePath) {
  struct stat info {};
  return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NativeRegularFileExists(const std::string& nativePath) {
  struct stat info {};
  return stat(nativePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SetCurrentFolder(const std::string& nativePath) { return chdir(nativePath.c_str()) == 0; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

std::string AbsolutePath(const std::string& nativePath) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(nativePath, error);
  if (error) absolute = nativePath;
  return absolute.lexically_normal().string();
}

}  // namespace Host

// host/Paths.h -- names on the file system: program paths (cp932, "dat\" style) to real paths.
#pragma once

#include <string>

namespace Host {

// The file-system path of what a program path (code page 932, names separated by "\" or "/")
// names, each name found as Windows finds it, ignoring the letter case of A to Z. A name that
// matches nothing, or matches several entries, gives a path that names nothing, so opening it
// fails as "not found".
std::string NativePath(const std::string& path);

// True when something that is not a folder exists at a file-system path (symbolic links followed).
bool NativeFileExists(const std::string& nativePath);

// The folder that holds the running program's executable, symbolic links resolved; "" when the
// system cannot tell.
std::string ProgramFolder();

// A file-system path made absolute (against the current folder) and lexically normal: no ".",
// no "..", no doubled "/".
std::string AbsolutePath(const std::string& nativePath);

}  // namespace Host

// host/Paths.h -- names on the file system: program paths (cp932, "dat\" style) to real paths.
#pragma once

#include <string>
#include <vector>

namespace Host {

// A program path cut into its names, walking by characters so that a trail byte 0x5C of a
// double-byte character is never taken for a separator.
struct ProgramNames {
  bool absolute = false;           // it began with a separator
  bool folder = false;             // it ended with one: "dat\" names the folder itself
  std::vector<std::string> names;  // doubled separators give no empty names
};
ProgramNames SplitProgramPath(const std::string& path);

// True for a program path that does not start from the current folder: one that begins with a
// separator or a drive letter ("C:").
bool IsAbsoluteProgramPath(const std::string& path);

// The file-system path of what a program path (code page 932, names separated by "\" or "/")
// names, each name found as Windows finds it, ignoring the letter case of A to Z. A name that
// matches nothing, or matches several entries, gives a path that names nothing, so opening it
// fails as "not found".
std::string NativePath(const std::string& path);

// True when something that is not a folder exists at a file-system path (symbolic links followed).
bool NativeFileExists(const std::string& nativePath);
// True when a folder exists at a file-system path (symbolic links followed).
bool NativeFolderExists(const std::string& nativePath);
// True when a regular file exists at a file-system path (symbolic links followed): no folder, FIFO,
// device or socket.
bool NativeRegularFileExists(const std::string& nativePath);

// Makes a folder, given by its file-system path, the current one; false when it cannot be entered.
bool SetCurrentFolder(const std::string& nativePath);

// The program's arguments after its name, as file-system strings (UTF-8 on Windows, whatever the
// system's code page; the bytes given elsewhere).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The folder that holds the running program's executable, symbolic links resolved; "" when the
// system cannot tell.
std::string ProgramFolder();

// A file-system path made absolute (against the current folder) and lexically normal: no ".",
// no "..", no doubled "/".
std::string AbsolutePath(const std::string& nativePath);

}  // namespace Host

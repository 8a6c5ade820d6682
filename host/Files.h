// host/Files.h -- the file boundary: program paths (cp932, "dat\" style) to real files.
#pragma once

#include <string>

namespace Host {

// Turns a program path (code page 932, backslashes) into a file-system path (UTF-8, slashes).
std::string NativePath(const std::string& path);

// True when something that is not a folder exists at the program path.
bool FileExists(const std::string& path);

// Reads a whole text file as bytes (at most 256 MiB). A file that cannot be opened or read
// raises TextFileError with the code that matches the cause (2 not found, 3 bad name, 4 too many
// files, 5 access denied, 8 too large, 101 disk full, 30 any other read fault).
std::string ReadTextFile(const std::string& path);

}  // namespace Host

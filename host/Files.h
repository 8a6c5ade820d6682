// host/Files.h -- the file boundary: reading files named by program paths (cp932, "dat\" style).
#pragma once

#include <string>

#include "host/Paths.h"

namespace Host {

// True when something that is not a folder exists at what the program path names (NativePath).
bool FileExists(const std::string& path);

// Reads a whole text file as bytes (at most 256 MiB). A file that cannot be opened or read
// raises TextFileError with the code that matches the cause (2 not found, 3 bad name, 4 too many
// files, 5 access denied, 8 too large, 101 disk full, 30 any other read fault).
std::string ReadTextFile(const std::string& path);

}  // namespace Host

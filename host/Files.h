// host/Files.h -- the file boundary: program paths (cp932, "dat\" style) to real files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Host {

// Turns a program path (code page 932, backslashes) into a file-system path (UTF-8, slashes).
std::string NativePath(const std::string& path);

// True when something that is not a folder exists at the program path.
bool FileExists(const std::string& path);

// Reads a whole text file as bytes. A file that cannot be opened or read raises TextFileError
// with the code that matches the cause (2 not found, 3 bad name, 4 too many files, 5 access
// denied, other codes for other input/output errors).
std::string ReadTextFile(const std::string& path);

// Reads a whole file as bytes; returns false when it cannot be opened (errno tells why).
// Reading stops with an error code in readError when the file fails part-way.
bool ReadFileBytes(const std::string& nativePath, std::vector<std::uint8_t>& bytes, int& error);

}  // namespace Host

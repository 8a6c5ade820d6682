// host/Files.h -- the file boundary: reading files named by program paths (cp932, "dat\" style).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/Paths.h"

namespace Host {

// True when something that is not a folder exists at what the program path names (NativePath).
bool FileExists(const std::string& path);

// A regular file opened for reading, found by its program path. Opening and reading never wait
// for a writer or a device: anything that is not a regular file (a folder, a FIFO, a device, a
// socket) is refused as a file that cannot be opened; a symbolic link to a regular file is fine.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return error_ == 0; }
  // 0 while all is well; else the text-file error code of the failure (2 not found, 3 bad name,
  // 4 too many files, 5 access denied or not a regular file, 30 any other fault).
  int Error() const { return error_; }
  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Fills the buffer from the file, stopping early only at its end; returns the bytes read, or
  // -1 with Error() set when reading fails.
  long long Read(std::span<std::uint8_t> buffer);

 private:
  // The platform's part of opening: the file at a file-system path, refused unless regular.
  void Open(const std::string& nativePath);
  // The platform's one read: up to buffer.size() bytes, 0 at the end, -1 with error_ set on failure.
  long long ReadSome(std::span<std::uint8_t> buffer);

  // The platform's handle: a file descriptor, or a Windows file handle; kNoHandle while none is open
  // (-1 is both an invalid descriptor and INVALID_HANDLE_VALUE).
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  int error_ = 0;
  std::uint64_t size_ = 0;
};

// Reads a whole text file as bytes (at most 256 MiB). A file that cannot be opened or read
// raises TextFileError with the code that matches the cause (2 not found, 3 bad name, 4 too many
// files, 5 access denied or not a regular file, 8 too large (FileTooLargeError, which names the
// file and the limit), 101 disk full, 30 any other fault).
std::string ReadTextFile(const std::string& path);

}  // namespace Host

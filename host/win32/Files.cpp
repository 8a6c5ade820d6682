// host/win32/Files.cpp -- regular files opened and read through the wide Windows API.
#include "host/Files.h"

#include <algorithm>

#include "host/Errors.h"
#include "host/win32/WideText.h"

#include <windows.h>

namespace Host {
namespace {

// Maps a system error to a text-file error code. Errors with no closer match are read faults.
int TextFileCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return TextFileError::kFileNotFound;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE:
      return TextFileError::kBadFileName;
    case ERROR_TOO_MANY_OPEN_FILES: return TextFileError::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
      return TextFileError::kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return TextFileError::kNotEnoughMemory;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return TextFileError::kDiskFull;
    default: return TextFileError::kReadFault;
  }
}

HANDLE FileHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

void InputFile::Open(const std::string& native) {
  // Always the raw bytes: there is no text mode here to turn CR LF into LF or stop at 0x1A.
  HANDLE file = CreateFileW(WideFromUtf8(native).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder cannot be opened this way either: access denied, as for any other non-file.
    error_ = TextFileCode(GetLastError());
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // Only files on a disk: a device name (CON, COM1, ...) or a pipe opens something whose reads
  // may wait.
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error_ = TextFileError::kAccessDenied;
  } else if (!GetFileSizeEx(file, &size)) {
    error_ = TextFileCode(GetLastError());
  } else {
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
}

void InputFile::Close() {
  if (handle_ != kNoHandle) CloseHandle(FileHandle(handle_));
}

long long InputFile::ReadSome(std::span<std::uint8_t> buffer) {
  // ReadFile takes 32-bit counts: large buffers are filled in pieces.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  DWORD got = 0;
  if (!ReadFile(FileHandle(handle_), buffer.data(), want, &got, nullptr)) {
    error_ = TextFileCode(GetLastError());
    return -1;
  }
  return got;
}

}  // namespace Host

// host/win32/Files.cpp -- regular files opened and read through the wide Windows API.
#include "host/Files.h"

#include <algorithm>
#include <cstdint>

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

// Opens a file on a disk for reading, read in order or at offsets as flags say: its handle
// (INVALID_HANDLE_VALUE when even opening failed), and its size or the text-file error code that
// refuses it.
HANDLE OpenDiskFile(const std::string& native, DWORD flags, std::uint64_t& size, int& error) {
  // Always the raw bytes: there is no text mode here to turn CR LF into LF or stop at 0x1A.
  HANDLE file = CreateFileW(WideFromUtf8(native).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder cannot be opened this way either: access denied, as for any other non-file.
    error = TextFileCode(GetLastError());
    return file;
  }
  // Only files on a disk: a device name (CON, COM1, ...) or a pipe opens something whose reads
  // may wait.
  LARGE_INTEGER bytes{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error = TextFileError::kAccessDenied;
  } else if (!GetFileSizeEx(file, &bytes)) {
    error = TextFileCode(GetLastError());
  } else {
    size = static_cast<std::uint64_t>(bytes.QuadPart);
  }
  return file;
}

class DiskFile : public RandomAccessFile {
 public:
  DiskFile(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
  ~DiskFile() override { CloseHandle(file_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::size_t used = 0;
    while (used < buffer.size()) {
      // The offset goes in the OVERLAPPED structure; the handle is synchronous, so ReadFile
      // returns once the bytes are there. ReadFile takes 32-bit counts.
      const std::uint64_t at = offset + used;
      OVERLAPPED place{};
      place.Offset = static_cast<DWORD>(at);
      place.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - used, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file_, buffer.data() + used, want, &got, &place)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return -1;
      }
      if (got == 0) break;
      used += got;
    }
    return static_cast<long long>(used);
  }

 private:
  HANDLE file_;
  std::uint64_t size_;
};

}  // namespace

void InputFile::Open(const std::string& native) {
  HANDLE file = OpenDiskFile(native, FILE_FLAG_SEQUENTIAL_SCAN, size_, error_);
  if (file != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(file);
}

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& nativePath) {
  if (nativePath.find('\0') != std::string::npos) throw TextFileError(TextFileError::kBadFileName);
  std::uint64_t size = 0;
  int error = 0;
  HANDLE file = OpenDiskFile(nativePath, FILE_FLAG_RANDOM_ACCESS, size, error);
  if (error != 0) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    throw TextFileError(error);
  }
  return std::make_unique<DiskFile>(file, size);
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

bool InputFile::SkipSome(std::uint64_t count) {
  // A file on a disk: its pointer may pass its end.
  LARGE_INTEGER step{};
  step.QuadPart = static_cast<LONGLONG>(std::min<std::uint64_t>(count, INT64_MAX));
  if (!SetFilePointerEx(FileHandle(handle_), step, nullptr, FILE_CURRENT)) {
    error_ = TextFileCode(GetLastError());
    return false;
  }
  return true;
}

}  // namespace Host

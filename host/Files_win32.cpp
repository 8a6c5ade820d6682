// host/Files_win32.cpp -- reading files named by program paths, through the wide Windows API.
#include "host/Files.h"

#include <algorithm>

#include "host/Errors.h"
#include "host/win32/WideText.h"

// Last: its macros would rewrite names of our own headers.
#include <windows.h>

namespace Host {
namespace {

// Largest text file read; a story is far smaller, and a runaway file must not make the reader
// allocate without bound.
constexpr std::size_t kMaxTextFileBytes = 256u << 20;

// Text-file error codes the messages are keyed by (the platform's numbering).
constexpr int kFileNotFound = 2;
constexpr int kBadFileName = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kReadFault = 30;
constexpr int kDiskFull = 101;

int TextFileCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return kFileNotFound;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE: return kBadFileName;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return kNotEnoughMemory;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return kDiskFull;
    default: return kReadFault;
  }
}

}  // namespace

// Windows takes the program's paths as they are: only the code page changes.
std::string NativePath(const std::string& path) { return Utf8FromWide(WideFromCp932(path)); }

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideFromCp932(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ReadTextFile(const std::string& path) {
  // Raw bytes: line ends and the 0x1A end mark are the script reader's business.
  HANDLE file = CreateFileW(WideFromCp932(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw TextFileError(TextFileCode(GetLastError()));
  struct Closer {
    HANDLE file;
    ~Closer() { CloseHandle(file); }
  } closer{file};
  // Only files on a disk: a device name (CON, COM1, ...) opens a device, whose reads may block.
  if (GetFileType(file) != FILE_TYPE_DISK) throw TextFileError(kAccessDenied);
  std::string text;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) throw TextFileError(TextFileCode(GetLastError()));
    if (got == 0) break;
    if (text.size() + got > kMaxTextFileBytes) throw TextFileError(kNotEnoughMemory);
    text.append(buffer, got);
  }
  return text;
}

}  // namespace Host

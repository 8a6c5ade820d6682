// host/win32/State.cpp -- the local application data folder; files replaced by moving a finished copy.
#include "host/State.h"

#include <vector>

#include "host/Files.h"
#include "host/win32/WideText.h"

#include <windows.h>

namespace Host {
namespace {

// The unfinished copy beside a file being replaced.
constexpr const wchar_t* kCopySuffix = L".new";

// Builds "what path: reason" from the thread's last error, so it has to run before any other API
// call replaces that code; trailing newlines, carriage returns and full stops are trimmed so the
// reason ends the message.
std::string Reason(const std::string& what, const std::string& path) {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // With no system text for the code, the number stands in, e.g. "error 5".
  std::string reason = length > 0 ? Utf8FromWide(std::wstring_view(text, length)) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return what + " " + path + ": " + reason;
}

// Makes a folder and any missing parents: on ERROR_PATH_NOT_FOUND it recurses on the part before
// the last separator, then retries; an existing folder counts as made, and it gives up when no
// separator is left or only the first character is one.
bool MakeFolders(const std::wstring& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
  const std::size_t separator = folder.find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator == 0) return false;
  return MakeFolders(folder.substr(0, separator)) &&
         (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

}  // namespace

const char* StateFolderRule() { return "%LOCALAPPDATA%\\Vestrel"; }

std::string StateFolder() {
  // Asked with no buffer, the call gives the size including the terminating null; the second call
  // gives the length without it, so a length of `needed` or more means the value grew between the
  // calls.
  const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (needed == 0) return {};
  std::vector<wchar_t> value(needed);
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), needed);
  if (length == 0 || length >= needed) return {};
  return Utf8FromWide(std::wstring_view(value.data(), length)) + "\\Vestrel";
}

std::string StateFolderMissing() { return StateFolder().empty() ? "LOCALAPPDATA is not set" : ""; }

bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, std::string& error) {
  const std::wstring path = WideFromUtf8(nativePath);
  const std::size_t separator = path.find_last_of(L"\\/");
  // A bare file name has no folder to make.
  if (separator != std::wstring::npos && !MakeFolders(path.substr(0, separator))) {
    error = Reason("cannot make the folder of", nativePath);
    return false;
  }
  // A copy beside the file, written and flushed whole, then moved over it (write-through: the move
  // is on disk when it returns).
  const std::wstring temporary = path + kCopySuffix;
  // Share mode 0 keeps other opens out while the copy is written; CREATE_ALWAYS truncates a copy
  // left from before.
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason("cannot write", nativePath);
    return false;
  }
  DWORD wrote = 0;
  // A short write counts as failure, and the flush puts the copy's bytes on disk before it
  // replaces the file.
  const bool written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
                       wrote == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Reason runs before DeleteFileW so the error reported is the write's or the move's.
    error = Reason("cannot write", nativePath);
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

// Errors, including finding no copy, are ignored.
void RemoveLeftoverCopies(const std::string& nativePath) { DeleteFileW((WideFromUtf8(nativePath) + kCopySuffix).c_str()); }

std::string ReadStateFile(const std::string& nativePath, std::uint64_t limit) { return ReadNativeFile(nativePath, limit); }

bool RemoveFile(const std::string& nativePath) {
  // A file or folder that is not there counts as removed, so removing twice still succeeds.
  return DeleteFileW(WideFromUtf8(nativePath).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

}  // namespace Host

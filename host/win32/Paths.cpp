// host/win32/Paths.cpp -- program paths to file-system paths on Windows, where the program's
// paths are the system's own: names ignore letter case and "\" separates them. File-system paths
// are handed around as UTF-8 and go to the wide API as UTF-16.
#include "host/Paths.h"

#include <vector>

#include "host/win32/WideText.h"

#include <windows.h>
// After windows.h, which it builds on: CommandLineToArgvW.
#include <shellapi.h>

namespace Host {

std::string NativePath(const std::string& path) { return Utf8FromWide(WideFromCp932(path)); }

bool NativeFileExists(const std::string& nativePath) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(nativePath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool NativeFolderExists(const std::string& nativePath) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(nativePath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NativeRegularFileExists(const std::string& nativePath) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(nativePath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool SetCurrentFolder(const std::string& nativePath) {
  return SetCurrentDirectoryW(WideFromUtf8(nativePath).c_str()) != FALSE;
}

// argv holds the arguments in the system's code page, which may lack a name's characters: the wide
// command line has them all.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string ProgramFolder() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      std::wstring program(name.data(), length);
      const std::size_t separator = program.find_last_of(L"\\/");
      return separator == std::wstring::npos ? std::string() : Utf8FromWide(program.substr(0, separator));
    }
    if (name.size() >= 32768) return {};  // longer than any path the system allows
    name.resize(name.size() * 2);
  }
}

std::string AbsolutePath(const std::string& nativePath) {
  const std::wstring path = WideFromUtf8(nativePath);
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return nativePath;
  std::vector<wchar_t> full(needed);
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  return length > 0 && length < needed ? Utf8FromWide(std::wstring(full.data(), length)) : nativePath;
}

}  // namespace Host

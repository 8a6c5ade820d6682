// host/win32/Library.cpp -- dynamic libraries through the Windows loader.
#include "host/Library.h"

#include <cstdint>

#include "host/Files.h"
#include "host/Paths.h"
#include "host/win32/WideText.h"

#include <windows.h>

namespace Host {
namespace {

// The system's text for an error code, without the line end it carries.
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  std::string result = Utf8FromWide(message);
  return result.empty() ? "error " + std::to_string(code) : result;
}

}  // namespace

std::string LibraryFileName(std::string_view name) { return std::string(name) + ".dll"; }

std::vector<std::string> LibraryPlaces(std::string_view name) {
  // A library in an archive could be loaded only from a copy on disk, and nothing is unpacked: the
  // one beside the player serves a story in an archive.
  if (FolderMounted()) {
    const std::string programFolder = ProgramFolder();
    return {AbsolutePath((programFolder.empty() ? std::string(".") : programFolder) + "\\" + LibraryFileName(name))};
  }
  return {AbsolutePath(NativePath("dat\\" + LibraryFileName(name)))};
}

bool LibraryExists(const std::string& nativePath) { return NativeFileExists(nativePath); }

void RestrictLibrarySearch() {
  // Every later load without a search flag of its own, the system's own loads included, looks in
  // the system folder only. Static imports were resolved before this runs: the program imports
  // only libraries the system always takes from its own folder, and winmm explicitly.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

#if defined(__i386__)
// The stack pointer is kept in esi (preserved by both conventions) across the call and put back
// after it, so it does not matter whether the function removed its arguments (__stdcall) or not.
std::int32_t CallLibraryFunction(void* function, std::int32_t first, std::int32_t second) {
  std::int32_t result;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[second]\n\t"
      "pushl %[first]\n\t"
      "call *%[function]\n\t"
      "movl %%esi, %%esp"
      : "=a"(result)
      : [function] "r"(function), [first] "r"(first), [second] "r"(second)
      : "esi", "ecx", "edx", "memory", "cc");
  return result;
}

std::int32_t CallLibraryFunction(void* function) {
  std::int32_t result;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "call *%[function]\n\t"
      "movl %%esi, %%esp"
      : "=a"(result)
      : [function] "r"(function)
      : "esi", "ecx", "edx", "memory", "cc");
  return result;
}
#endif

bool DynamicLibrary::Open(const std::string& nativePath) {
  Close();
  error_.clear();
  // A relative path is taken from the current folder, like every other file the program opens;
  // the loader's own search would try the program's folder and the system folders first.
  const std::wstring path = WideFromUtf8(AbsolutePath(nativePath));
  // No system dialog for a missing dependency: the caller reports the failure itself. The
  // library's own dependencies are searched in its folder, then in the system folder.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD error = GetLastError();
  SetErrorMode(previousMode);
  if (module == nullptr) {
    // Some of the system's texts name the file as "%1" ("%1 is not a valid Win32 application").
    error_ = SystemMessage(error);
    for (std::size_t at = error_.find("%1"); at != std::string::npos; at = error_.find("%1", at + nativePath.size())) {
      error_.replace(at, 2, nativePath);
    }
    return false;
  }
  handle_ = module;
  return true;
}

void* DynamicLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) {
    error_ = "library not loaded";
    return nullptr;
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) {
    error_ = std::string("no symbol ") + name + ": " + SystemMessage(GetLastError());
    return nullptr;
  }
  // A function address handed on as a plain pointer; the caller casts it to the function's type.
  return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address));
}

void DynamicLibrary::Close() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace Host

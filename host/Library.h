// host/Library.h -- dynamic libraries: loading a shared object and looking up its functions.
#pragma once

#include <cstdint>
#include <string>

// The platform's standard calling convention for the functions of a library the program binds:
// __stdcall on 32-bit Windows, the C convention elsewhere.
#if defined(_WIN32) && defined(__i386__)
#define HOST_STDCALL __stdcall
#else
#define HOST_STDCALL
#endif

namespace Host {

// The ending of a library's file name on this platform.
#ifdef _WIN32
inline constexpr char kLibrarySuffix[] = ".dll";
#else
inline constexpr char kLibrarySuffix[] = ".so";
#endif

// True when a library can be looked for at a file-system path: a file is there, or (on the web,
// which has no shared libraries) the path is kBuiltInLibrary.
bool LibraryExists(const std::string& nativePath);

#ifdef VESTREL_BUILT_IN_LIBRARY
// Where a build without shared libraries (the web) links the stand-in MIDI library in:
// DynamicLibrary opens it at this path only.
inline constexpr char kBuiltInLibrary[] = VESTREL_BUILT_IN_LIBRARY;
#endif

// From here on the process loads system libraries from the system folder only, never from the
// program's folder or the current one (where a story may bring a library of the same name). Call
// first thing in main. Only Windows searches those folders; elsewhere it does nothing.
void RestrictLibrarySearch();

// Calls a library function int32(int32, int32), or int32(), in the platform's standard calling
// convention. The caller's stack is the same afterwards even when the function was built for the
// other 32-bit Windows convention (cdecl, which leaves its arguments on the stack).
std::int32_t CallLibraryFunction(void* function, std::int32_t first, std::int32_t second);
std::int32_t CallLibraryFunction(void* function);

// A loaded shared library; unloaded by Close or when the object goes.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary() { Close(); }

  // Loads the library at a file-system path (UTF-8; a relative one from the current folder). On
  // failure returns false, leaves nothing loaded and keeps the loader's reason in Error().
  bool Open(const std::string& nativePath);
  bool IsOpen() const { return handle_ != nullptr; }
  // The address of an exported symbol, or nullptr (reason in Error()).
  void* Symbol(const char* name);
  void Close();
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace Host

// host/Library.h -- dynamic libraries: loading a shared object and looking up its functions.
#pragma once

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

#ifdef __EMSCRIPTEN__
// The web build links the stand-in MIDI library in; DynamicLibrary opens it at this path only.
inline constexpr char kBuiltInLibrary[] = VESTREL_BUILT_IN_LIBRARY;
#endif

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

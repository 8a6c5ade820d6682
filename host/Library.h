// host/Library.h -- dynamic libraries: loading a shared object and looking up its functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// A library's file name on this platform: name + ".so", or name + ".dll" on Windows.
std::string LibraryFileName(std::string_view name);

// The places the program looks for a library that goes with it, as absolute file-system paths,
// first choice first. Linux: only the one installed with the player (the library folder of the
// installation that holds the running program), never one from a story's folder or the current
// folder, since opening a library runs its code. Windows: the story's own dat\ (stories bring
// their library there), or for a story in an archive (never unpacked, so nothing in it can load)
// the program's own folder. The web, which has no shared libraries: the place of the library linked
// into the program.
std::vector<std::string> LibraryPlaces(std::string_view name);

// True when a library can be looked for at a file-system path: a file is there, or it is the
// place of a library linked into the program.
bool LibraryExists(const std::string& nativePath);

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

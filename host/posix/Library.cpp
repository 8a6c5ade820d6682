// host/posix/Library.cpp -- dynamic libraries through the system loader, and where the player's own lie.
#include "host/Library.h"

#include <dlfcn.h>

#include "host/Paths.h"

namespace Host {

std::string LibraryFileName(std::string_view name) { return std::string(name) + ".so"; }

std::vector<std::string> LibraryPlaces(std::string_view name) {
  // The installation's library folder as seen from the program's; a build tree has the same layout.
  const std::string programFolder = ProgramFolder();
  if (programFolder.empty()) return {};
  return {AbsolutePath(programFolder + "/" VESTREL_LIBRARY_DIR_FROM_PROGRAM "/" + LibraryFileName(name))};
}

bool LibraryExists(const std::string& nativePath) { return NativeFileExists(nativePath); }

bool DynamicLibrary::Open(const std::string& nativePath) {
  Close();
  error_.clear();
  // RTLD_NOW: a library missing one of its own dependencies fails here, not at the first call.
  handle_ = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "unknown loader error";
    return false;
  }
  return true;
}

void* DynamicLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) {
    error_ = "library not loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : std::string("no symbol ") + name;
  }
  return address;
}

void DynamicLibrary::Close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace Host

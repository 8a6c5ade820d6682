// host/posix/Library.cpp -- dynamic libraries through the system loader.
#include "host/Library.h"

#include <dlfcn.h>

#include "host/Paths.h"

namespace Host {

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

// The loader searches no program or current folder for a library named without a path.
void RestrictLibrarySearch() {}

// One calling convention: plain calls.
std::int32_t CallLibraryFunction(void* function, std::int32_t first, std::int32_t second) {
  return reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(function)(first, second);
}
std::int32_t CallLibraryFunction(void* function) { return reinterpret_cast<std::int32_t (*)()>(function)(); }

}  // namespace Host

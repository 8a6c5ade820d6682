// host/web/Library.cpp -- dynamic libraries on the web, which has none: the stand-in MIDI library is
// linked into the program and opened at its built-in place, its functions found in its own table.
#include "host/Library.h"

#include <cstdint>
#include <cstring>

#include "host/Paths.h"
#include "midi/BuiltIn.h"

namespace Host {
namespace {

// The one library linked in, and where the program finds it.
constexpr std::string_view kBuiltInName = "GuruGuruSMF";
constexpr const char* kBuiltInFolder = VESTREL_BUILT_IN_LIBRARY_DIR;

std::string BuiltInPlace() { return std::string(kBuiltInFolder) + "/" + LibraryFileName(kBuiltInName); }

// Stands for the opened built-in library: any address that is not nullptr.
void* const kBuiltInHandle = const_cast<char*>(kBuiltInFolder);

}  // namespace

std::string LibraryFileName(std::string_view name) { return std::string(name) + ".so"; }

std::vector<std::string> LibraryPlaces(std::string_view name) {
  return {std::string(kBuiltInFolder) + "/" + LibraryFileName(name)};
}

bool LibraryExists(const std::string& nativePath) {
  return nativePath == BuiltInPlace() || NativeFileExists(nativePath);
}

bool DynamicLibrary::Open(const std::string& nativePath) {
  Close();
  error_.clear();
  if (nativePath != BuiltInPlace()) {
    error_ = "the web build loads no shared libraries, only its own built-in " + BuiltInPlace();
    return false;
  }
  handle_ = kBuiltInHandle;
  return true;
}

void* DynamicLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) {
    error_ = "library not loaded";
    return nullptr;
  }
  for (const GGSBuiltInFunction& function : GGSBuiltInFunctions()) {
    if (std::strcmp(function.name, name) == 0) return function.address;
  }
  error_ = std::string("no symbol ") + name;
  return nullptr;
}

void DynamicLibrary::Close() { handle_ = nullptr; }

}  // namespace Host

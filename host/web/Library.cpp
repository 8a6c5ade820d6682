// host/web/Library.cpp -- dynamic libraries on the web, which has none: the stand-in MIDI library is
// linked into the program and opened by its built-in place, its functions found in a table.
#include "host/Library.h"

#include <cstdint>
#include <cstring>

#include "host/Paths.h"

// The stand-in's functions (midi/GuruGuruSMF.cpp).
extern "C" {
std::int32_t GGSSetDevice(std::int32_t device, std::int32_t option);
std::int32_t GGSStop();
std::int32_t GGSFree();
const char* GGSStandInCalls();
void GGSStandInClearCalls();
}

namespace Host {
namespace {

struct BuiltInSymbol {
  const char* name;
  void* address;
};

const BuiltInSymbol kStandInSymbols[] = {
    {"GGSSetDevice", reinterpret_cast<void*>(&GGSSetDevice)},
    {"GGSStop", reinterpret_cast<void*>(&GGSStop)},
    {"GGSFree", reinterpret_cast<void*>(&GGSFree)},
    {"GGSStandInCalls", reinterpret_cast<void*>(&GGSStandInCalls)},
    {"GGSStandInClearCalls", reinterpret_cast<void*>(&GGSStandInClearCalls)},
};

// Stands for the opened built-in library: any address that is not nullptr.
void* const kBuiltInHandle = const_cast<BuiltInSymbol*>(kStandInSymbols);

}  // namespace

bool LibraryExists(const std::string& nativePath) {
  return nativePath == kBuiltInLibrary || NativeFileExists(nativePath);
}

bool DynamicLibrary::Open(const std::string& nativePath) {
  Close();
  error_.clear();
  if (nativePath != kBuiltInLibrary) {
    error_ = std::string("the web build loads no shared libraries, only its own built-in ") + kBuiltInLibrary;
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
  for (const BuiltInSymbol& symbol : kStandInSymbols) {
    if (std::strcmp(symbol.name, name) == 0) return symbol.address;
  }
  error_ = std::string("no symbol ") + name;
  return nullptr;
}

void DynamicLibrary::Close() { handle_ = nullptr; }

// There is no loader to restrict.
void RestrictLibrarySearch() {}

// One calling convention: plain calls.
std::int32_t CallLibraryFunction(void* function, std::int32_t first, std::int32_t second) {
  return reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(function)(first, second);
}
std::int32_t CallLibraryFunction(void* function) { return reinterpret_cast<std::int32_t (*)()>(function)(); }

}  // namespace Host

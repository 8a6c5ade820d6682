// host/posix/LibraryCalls.cpp -- calling into libraries where there is one calling convention and
// the loader searches no program or current folder: Linux and the web.
#include "host/Library.h"

namespace Host {

// The loader searches no program or current folder for a library named without a path.
void RestrictLibrarySearch() {}

// One calling convention: plain calls.
std::int32_t CallLibraryFunction(void* function, std::int32_t first, std::int32_t second) {
  return reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(function)(first, second);
}
std::int32_t CallLibraryFunction(void* function) { return reinterpret_cast<std::int32_t (*)()>(function)(); }

}  // namespace Host

// tests/marker/MarkerLibrary.cpp -- a library that proves it was loaded: as it loads it creates the
// file named by VESTREL_MARKER. Tests plant it where the player must not load anything from.
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void WriteMarker() {
  const char* path = std::getenv("VESTREL_MARKER");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fputs("loaded\n", file);
    std::fclose(file);
  }
}

}  // namespace

#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) WriteMarker();
  return TRUE;
}
#else
__attribute__((constructor)) static void MarkerLibraryLoaded() { WriteMarker(); }
#endif

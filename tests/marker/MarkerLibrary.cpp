// tests/marker/MarkerLibrary.cpp -- a library that proves it was loaded: as it loads it creates the
// file named by VESTREL_MARKER. Tests plant it where the player must not load anything from. On
// Windows it stands in for winmm.dll, with the two functions the player takes from there.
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

// winmm's clock and wave player, so that a program importing them starts with this library.
extern "C" DWORD WINAPI timeGetTime() { return GetTickCount(); }
extern "C" BOOL WINAPI PlaySoundA(LPCSTR, HMODULE, DWORD) { return TRUE; }
#else
__attribute__((constructor)) static void MarkerLibraryLoaded() { WriteMarker(); }
#endif

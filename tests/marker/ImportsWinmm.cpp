// tests/marker/ImportsWinmm.cpp -- a program that imports winmm.dll the usual way, by linking it:
// the loader resolves it before the program runs. Prints the clock.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

int main() {
  std::printf("%lu\n", static_cast<unsigned long>(timeGetTime()));
  return 0;
}

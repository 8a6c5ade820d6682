// tests/wine/SendDpiChange.cpp -- tells the player's window that its monitor's scale has changed, as
// Windows does when the window goes to a monitor of another scale: WM_DPICHANGED with the new dots per
// inch and a suggested place at the screen's top-left corner, where the window's new size fits the
// screen as it would fit the monitor it went to. The message carries a pointer to that rectangle,
// which the system does not copy between processes, so it is written into the player's own memory.
// Usage: send_dpi_change DPI (to the window of class TFormMain); exit code 0 once the window has
// handled it.
#include <cstdio>
#include <cstdlib>

#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: send_dpi_change DPI\n", stderr);
    return 2;
  }
  const int dpi = std::atoi(argv[1]);
  HWND window = FindWindowW(L"TFormMain", nullptr);
  DWORD processId = 0;
  RECT place{};
  if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0 || !GetWindowRect(window, &place)) {
    std::fputs("send_dpi_change: no player window\n", stderr);
    return 1;
  }
  place = {0, 0, place.right - place.left, place.bottom - place.top};
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  void* remote = process != nullptr ? VirtualAllocEx(process, nullptr, sizeof place, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                                    : nullptr;
  if (remote == nullptr || !WriteProcessMemory(process, remote, &place, sizeof place, nullptr)) {
    std::fputs("send_dpi_change: cannot write into the player's memory\n", stderr);
    return 1;
  }
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}

// tests/support/win32/Process.cpp -- child processes through CreateProcessW.
#include "tests/support/Process.h"

#include "host/win32/CommandLine.h"

#include <windows.h>

namespace Testing {
namespace {

// Measures first, then converts into a string of that length; empty input gives an empty string.
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // The program's name is also the first word of the command line, where the child reads its
  // argv[0].
  std::wstring commandLine = Host::QuotedArgument(program.wstring());
  for (const std::string& argument : arguments) commandLine += L" " + Host::QuotedArgument(Wide(argument));
  // The NUL handle is made inheritable and CreateProcessW is told to inherit handles, so the child
  // writes both outputs into it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // STARTF_USESTDHANDLES takes all three handles, so standard input is passed on from the test
  // program.
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = nothing;
  startup.hStdError = nothing;
  PROCESS_INFORMATION child{};
  // CreateProcessW may write into the command line buffer, so the mutable wstring is passed.
  const BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &child);
  // The child holds its own inherited copy, so ours is closed whether or not the start succeeded.
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) return -1;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  // The wait is unbounded, so the exit code read here is final.
  const bool exited = GetExitCodeProcess(child.hProcess, &code) != FALSE;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return exited ? static_cast<int>(code) : -1;
}

}  // namespace Testing

// host/win32/Process.cpp -- the running program started again with CreateProcessW.
#include "host/Process.h"

#include "host/win32/CommandLine.h"
#include "host/win32/WideText.h"

#include <windows.h>

namespace Host {

std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

bool StartProgramAgain(const std::vector<std::string>& arguments, std::string& error) {
  // 32768 wide characters is the longest path the system allows; a length that fills the buffer
  // means the name was cut.
  std::wstring program(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (length == 0 || length >= program.size()) {
    error = "cannot tell where the program is";
    return false;
  }
  program.resize(length);
  std::wstring commandLine = QuotedArgument(program);
  for (const std::string& argument : arguments) commandLine += L" " + QuotedArgument(WideFromUtf8(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The program is named outright, so no search happens; CreateProcessW may write into the command
  // line, hence commandLine's own buffer. Both handles close at once and the new process runs on
  // its own.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    error = "cannot start " + Utf8FromWide(program) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace Host

// host/win32/CommandLine.h -- one argument of a Windows command line, quoted.
#pragma once

#include <string>

namespace Host {

// The argument quoted so that the C runtime's parser (CommandLineToArgvW) gives it back whole:
// backslashes double only before a quote, and quotes are escaped.
std::wstring QuotedArgument(const std::wstring& argument);

}  // namespace Host

// tests/support/Process.h -- running a program of the build as a child process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Testing {

// Runs the program with these arguments, each passed as it is (no shell), with its output
// discarded, and waits for it. Returns its exit code, or -1 when it could not be started or did
// not exit by itself.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace Testing

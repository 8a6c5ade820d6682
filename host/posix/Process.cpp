// host/posix/Process.cpp -- the running program started again with posix_spawn.
#include "host/Process.h"

#include <spawn.h>
#include <sys/types.h>

#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace Host {

// Spawns the executable that /proc/self/exe links to, with the given arguments after its path and
// this process's environment, and returns without waiting for the child; false with the reason in
// error.
bool StartProgramAgain(const std::vector<std::string>& arguments, std::string& error) {
  std::error_code failure;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", failure).string();
  if (failure) {
    error = "cannot tell where the program is: " + failure.message();
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // posix_spawn needs the argument list to end with a null pointer.
  argv.push_back(nullptr);
  pid_t child = 0;
  const int result = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns its error number rather than setting errno, so strerror takes result.
  if (result != 0) {
    error = "cannot start " + program + ": " + std::strerror(result);
    return false;
  }
  return true;
}

}  // namespace Host

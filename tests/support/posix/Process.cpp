// tests/support/posix/Process.cpp -- child processes through posix_spawn.
#include "tests/support/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

// Passed to the child, so variables the test set, such as VESTREL_MARKER, reach it.
extern char** environ;

namespace Testing {

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  const std::string path = program.string();
  // argv[0] is the program path; posix_spawn takes non-const pointers, hence the casts, and the
  // list ends in null.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Actions run in the order added: 1 opens on /dev/null, then 2 is duplicated from it, discarding
  // both outputs.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  // A wait cut short by a signal is retried.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Testing

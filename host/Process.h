// host/Process.h -- starting the running program again, as a process of its own.
#pragma once

#include <string>
#include <vector>

namespace Host {

// Starts the running program's executable anew with the arguments (file-system strings), in the
// same environment and current folder, without waiting for it. On failure returns false and says
// why in error (UTF-8).
bool StartProgramAgain(const std::vector<std::string>& arguments, std::string& error);

}  // namespace Host

// host/posix/State.cpp -- the XDG state folder; files replaced by renaming a finished copy.
#include "host/State.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Host {
namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Makes the folder and those above it that are missing, each for the user alone.
bool MakeFolders(const std::string& folder, std::string& error) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason("cannot make", part);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string StateFolder() {
  // Only an absolute XDG_STATE_HOME counts; a relative one would depend on the current folder.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vestrel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/vestrel";
  return {};
}

const char* StateFolderRule() { return "$XDG_STATE_HOME/vestrel, else ~/.local/state/vestrel"; }
std::string StateFolderMissing() {
  return StateFolder().empty() ? "neither XDG_STATE_HOME nor HOME names an absolute folder" : "";
}

bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, std::string& error) {
  const std::size_t slash = nativePath.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(nativePath.substr(0, slash), error)) return false;
  // A copy beside the file, written and flushed whole, then renamed over it.
  std::string temporary = nativePath + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = Reason("cannot write", nativePath);
    return false;
  }
  const bool written = WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  const int savedError = errno;
  close(descriptor);
  if (!written || rename(temporary.c_str(), nativePath.c_str()) != 0) {
    if (written) {
      error = Reason("cannot write", nativePath);
    } else {
      errno = savedError;
      error = Reason("cannot write", temporary);
    }
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& nativePath) { return unlink(nativePath.c_str()) == 0 || errno == ENOENT; }

}  // namespace Host

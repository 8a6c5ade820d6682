// host/posix/State.cpp -- the XDG state folder; files replaced by renaming a finished copy.
#include "host/State.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/Files.h"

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

// mkstemp's six characters after the file's name and a dot.
constexpr const char* kCopySuffix = ".XXXXXX";
constexpr std::size_t kCopySuffixLength = 7;

// The folder of a path and the name in it.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Flushes a folder's entries (a file renamed into it), so that the new name survives a crash.
// File systems that cannot flush a folder (EINVAL) keep it as well as they can.
bool SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
  const int savedError = errno;
  close(descriptor);
  errno = savedError;
  return synced;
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
  const auto [folder, name] = FolderAndName(nativePath);
  if (nativePath.rfind('/') != std::string::npos && folder != "/" && !MakeFolders(folder, error)) return false;
  // A copy beside the file, written and flushed whole, then renamed over it.
  std::string temporary = nativePath + kCopySuffix;
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = Reason("cannot write", nativePath);
    return false;
  }
  const bool written = WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  const int savedError = errno;
  close(descriptor);
  const bool renamed = written && rename(temporary.c_str(), nativePath.c_str()) == 0;
  if (!renamed) {
    if (!written) errno = savedError;
    error = Reason("cannot write", nativePath);
    unlink(temporary.c_str());
    return false;
  }
  if (!SyncFolder(folder)) {
    error = Reason("cannot write", nativePath);
    return false;
  }
  return true;
}

void RemoveLeftoverCopies(const std::string& nativePath) {
  const auto [folder, name] = FolderAndName(nativePath);
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  const std::string prefix = name + ".";
  while (const dirent* entry = readdir(listing)) {
    const std::string entryName = entry->d_name;
    if (entryName.size() == name.size() + kCopySuffixLength && entryName.compare(0, prefix.size(), prefix) == 0) {
      unlinkat(dirfd(listing), entryName.c_str(), 0);
    }
  }
  closedir(listing);
}

std::string ReadStateFile(const std::string& nativePath, std::uint64_t limit) { return ReadNativeFile(nativePath, limit); }

bool RemoveFile(const std::string& nativePath) { return unlink(nativePath.c_str()) == 0 || errno == ENOENT; }

}  // namespace Host

// host/Files.cpp -- reading files named by program paths.
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/Errors.h"

namespace Host {
namespace {

// Largest text file read; a story is far smaller, and a device or a runaway file must not
// make the reader allocate without bound.
constexpr std::size_t kMaxTextFileBytes = 256u << 20;

// Text-file error codes the messages are keyed by (the platform's numbering).
constexpr int kFileNotFound = 2;
constexpr int kBadFileName = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kReadFault = 30;
constexpr int kDiskFull = 101;

// Maps a C library error to a text-file error code. Errors with no closer match are read
// faults, so an errno value is never mistaken for one of the codes above.
int TextFileCode(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return kFileNotFound;
    case ENAMETOOLONG: case EILSEQ: return kBadFileName;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: return kAccessDenied;
    case ENOMEM: case EFBIG: return kNotEnoughMemory;
    case ENOSPC: return kDiskFull;
    default: return kReadFault;
  }
}

}  // namespace

bool FileExists(const std::string& path) { return NativeFileExists(NativePath(path)); }

std::string ReadTextFile(const std::string& path) {
  int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TextFileError(TextFileCode(errno));
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    throw TextFileError(TextFileCode(EISDIR));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    int error = got < 0 ? errno : text.size() + static_cast<std::size_t>(got) > kMaxTextFileBytes ? EFBIG : 0;
    if (error != 0) {
      close(fd);
      throw TextFileError(TextFileCode(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace Host

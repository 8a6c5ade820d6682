// host/posix/Files.cpp -- regular files opened and read through POSIX calls.
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/Errors.h"

namespace Host {
namespace {

// Maps a C library error to a text-file error code. Errors with no closer match are read
// faults, so an errno value is never mistaken for one of the codes above.
int TextFileCode(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return TextFileError::kFileNotFound;
    case ENAMETOOLONG: case EILSEQ: return TextFileError::kBadFileName;
    case EMFILE: case ENFILE: return TextFileError::kTooManyOpenFiles;
    // A socket or a device without a driver cannot be opened at all: not a regular file either.
    case EACCES: case EPERM: case EISDIR: case ENXIO: case ENODEV: return TextFileError::kAccessDenied;
    case ENOMEM: return TextFileError::kNotEnoughMemory;
    case EFBIG: return TextFileError::kFileTooLarge;
    case ENOSPC: return TextFileError::kDiskFull;
    default: return TextFileError::kReadFault;
  }
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

void InputFile::Open(const std::string& native) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer, nor a device for its carrier.
  handle_ = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle_ == kNoHandle) {
    error_ = TextFileCode(errno);
    return;
  }
  struct stat info {};
  if (fstat(Descriptor(handle_), &info) != 0) {
    error_ = TextFileCode(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error_ = TextFileError::kAccessDenied;
  } else {
    size_ = static_cast<std::uint64_t>(info.st_size);
  }
}

void InputFile::Close() {
  if (handle_ != kNoHandle) close(Descriptor(handle_));
}

long long InputFile::ReadSome(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t got = read(Descriptor(handle_), buffer.data(), buffer.size());
    if (got >= 0) return got;
    if (errno != EINTR) {
      error_ = TextFileCode(errno);
      return -1;
    }
  }
}

}  // namespace Host

// host/Files.cpp -- reading files named by program paths.
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/Errors.h"

namespace Host {
namespace {

// Largest text file read; a story is far smaller, and a runaway file must not make the reader
// allocate without bound.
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
    // A socket or a device without a driver cannot be opened at all: not a regular file either.
    case EACCES: case EPERM: case EISDIR: case ENXIO: case ENODEV: return kAccessDenied;
    case ENOMEM: case EFBIG: return kNotEnoughMemory;
    case ENOSPC: return kDiskFull;
    default: return kReadFault;
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  const std::string native = NativePath(path);
  // A name with a NUL byte would name the file of its first part.
  return native.find('\0') == std::string::npos && NativeFileExists(native);
}

InputFile::InputFile(const std::string& path) {
  const std::string native = NativePath(path);
  // A name with a NUL byte would open the file named by its first part.
  if (native.find('\0') != std::string::npos) {
    error_ = kBadFileName;
    return;
  }
  // O_NONBLOCK: opening a FIFO does not wait for a writer, nor a device for its carrier.
  descriptor_ = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor_ < 0) {
    error_ = TextFileCode(errno);
    return;
  }
  struct stat info {};
  if (fstat(descriptor_, &info) != 0) {
    error_ = TextFileCode(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error_ = kAccessDenied;
  } else {
    size_ = static_cast<std::uint64_t>(info.st_size);
  }
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

long long InputFile::Read(std::span<std::uint8_t> buffer) {
  if (error_ != 0) return -1;
  std::size_t used = 0;
  while (used < buffer.size()) {
    ssize_t got = read(descriptor_, buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = TextFileCode(errno);
      return -1;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(used);
}

std::string ReadTextFile(const std::string& path) {
  InputFile file(path);
  if (!file.IsOpen()) throw TextFileError(file.Error());
  if (file.Size() > kMaxTextFileBytes) throw TextFileError(kNotEnoughMemory);
  // One byte more than the size, so a file that grew since it was opened is still read whole
  // up to the limit.
  std::string text;
  std::size_t capacity = static_cast<std::size_t>(file.Size()) + 1;
  for (;;) {
    const std::size_t used = text.size();
    text.resize(capacity);
    auto room = std::span(reinterpret_cast<std::uint8_t*>(text.data()) + used, capacity - used);
    long long got = file.Read(room);
    if (got < 0) throw TextFileError(file.Error());
    text.resize(used + static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < room.size()) break;
    if (capacity > kMaxTextFileBytes) throw TextFileError(kNotEnoughMemory);
    capacity = std::min(capacity * 2, kMaxTextFileBytes + 1);
  }
  return text;
}

}  // namespace Host

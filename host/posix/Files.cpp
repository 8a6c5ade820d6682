// host/posix/Files.cpp -- regular files opened and read through POSIX calls.
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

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

// Opens a regular file for reading: its descriptor (-1 when even opening failed), and its size or
// the text-file error code that refuses it.
int OpenRegularFile(const std::string& native, std::uint64_t& size, int& error) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer, nor a device for its carrier.
  const int descriptor = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    error = TextFileCode(errno);
    return descriptor;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    error = TextFileCode(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = TextFileError::kAccessDenied;
  } else {
    size = static_cast<std::uint64_t>(info.st_size);
  }
  return descriptor;
}

class DescriptorFile : public RandomAccessFile {
 public:
  DescriptorFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~DescriptorFile() override { close(descriptor_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::size_t used = 0;
    while (used < buffer.size()) {
      const std::uint64_t at = offset + used;
      if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
      const ssize_t got = pread(descriptor_, buffer.data() + used, buffer.size() - used, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      used += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(used);
  }

 private:
  int descriptor_;
  std::uint64_t size_;
};

}  // namespace

void InputFile::Open(const std::string& native) {
  const int descriptor = OpenRegularFile(native, size_, error_);
  if (descriptor >= 0) handle_ = descriptor;
}

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& nativePath) {
  if (nativePath.find('\0') != std::string::npos) throw TextFileError(TextFileError::kBadFileName);
  std::uint64_t size = 0;
  int error = 0;
  const int descriptor = OpenRegularFile(nativePath, size, error);
  if (error != 0) {
    if (descriptor >= 0) close(descriptor);
    throw TextFileError(error);
  }
  return std::make_unique<DescriptorFile>(descriptor, size);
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

bool InputFile::SkipSome(std::uint64_t count) {
  // A regular file: its offset may pass its end.
  const auto step = static_cast<off_t>(std::min<std::uint64_t>(count, INT64_MAX));
  if (lseek(Descriptor(handle_), step, SEEK_CUR) < 0) {
    error_ = TextFileCode(errno);
    return false;
  }
  return true;
}

}  // namespace Host

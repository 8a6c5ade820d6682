// host/Files.cpp -- reading files named by program paths.
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/CodePage.h"
#include "host/Errors.h"

namespace Host {
namespace {

// Maps a C library error to the text-file error codes the messages are keyed by.
int TextFileCode(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return 2;
    case ENAMETOOLONG: case EILSEQ: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: return 5;
    case ENOSPC: return 101;
    default: return error;
  }
}

}  // namespace

std::string NativePath(const std::string& path) {
  std::string slashed;
  slashed.reserve(path.size());
  // Walk by characters so a cp932 trail byte 0x5C is never taken for a backslash.
  for (size_t i = 0; i < path.size(); ++i) {
    auto byte = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(byte) && i + 1 < path.size()) {
      slashed += path[i];
      slashed += path[++i];
    } else {
      slashed += byte == '\\' ? '/' : path[i];
    }
  }
  return Utf8FromCp932(slashed);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool ReadFileBytes(const std::string& nativePath, std::vector<std::uint8_t>& bytes, int& error) {
  error = 0;
  bytes.clear();
  int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    error = EISDIR;
    return false;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

std::string ReadTextFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  int error = 0;
  if (!ReadFileBytes(NativePath(path), bytes, error) || error != 0) throw TextFileError(TextFileCode(error));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace Host

// host/Files.cpp -- reading files named by program paths: what every platform shares.
#include "host/Files.h"

#include <algorithm>

#include "host/Errors.h"

namespace Host {
namespace {

// Largest text file read; a story is far smaller, and a runaway file must not make the reader
// allocate without bound.
constexpr std::size_t kMaxTextFileBytes = 256u << 20;

// A name with a NUL byte would name the file of its first part.
bool HasNulByte(const std::string& native) { return native.find('\0') != std::string::npos; }

}  // namespace

bool FileExists(const std::string& path) {
  const std::string native = NativePath(path);
  return !HasNulByte(native) && NativeFileExists(native);
}

InputFile::InputFile(const std::string& path) {
  const std::string native = NativePath(path);
  if (HasNulByte(native)) {
    error_ = TextFileError::kBadFileName;
    return;
  }
  Open(native);
}

long long InputFile::Read(std::span<std::uint8_t> buffer) {
  if (error_ != 0) return -1;
  std::size_t used = 0;
  while (used < buffer.size()) {
    const long long got = ReadSome(buffer.subspan(used));
    if (got < 0) return -1;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(used);
}

std::string ReadTextFile(const std::string& path) {
  InputFile file(path);
  if (!file.IsOpen()) throw TextFileError(file.Error());
  if (file.Size() > kMaxTextFileBytes) throw FileTooLargeError(path, kMaxTextFileBytes);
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
    if (capacity > kMaxTextFileBytes) throw FileTooLargeError(path, kMaxTextFileBytes);
    capacity = std::min(capacity * 2, kMaxTextFileBytes + 1);
  }
  return text;
}

}  // namespace Host

// host/Files.cpp -- reading files named by program paths: what every platform shares.
#include "host/Files.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/CodePage.h"
#include "host/Errors.h"

namespace Host {
namespace {

// Largest text file read; a story is far smaller, and a runaway file must not make the reader
// allocate without bound.
constexpr std::size_t kMaxTextFileBytes = 256u << 20;

// A name with a NUL byte would name the file of its first part.
bool HasNulByte(const std::string& native) { return native.find('\0') != std::string::npos; }

// A path no file system takes, refused before it is converted or looked up.
bool TooLong(const std::string& path) { return path.size() > kMaxProgramPathBytes; }

// A packed file is skipped through by reading it this many bytes at a time.
constexpr std::size_t kSkipChunkBytes = std::size_t{64} << 10;

std::shared_ptr<const PackedFolder>& Mounted() {
  static std::shared_ptr<const PackedFolder> folder;
  return folder;
}

// The mounted folder when it holds what the program path names: a relative path while one is mounted.
const PackedFolder* MountedFor(const std::string& path) {
  const PackedFolder* folder = Mounted().get();
  return folder != nullptr && !IsAbsoluteProgramPath(path) ? folder : nullptr;
}

// Reads an opened file whole, at most limit bytes; name is what the too-large error names.
std::string ReadWhole(InputFile& file, const std::string& name, std::size_t limit) {
  if (!file.IsOpen()) throw TextFileError(file.Error());
  if (file.Size() > limit) throw FileTooLargeError(name, limit);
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
    if (capacity > limit) throw FileTooLargeError(name, limit);
    capacity = std::min(capacity * 2, limit + 1);
  }
  return text;
}

class BytesFile : public RandomAccessFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.data() + offset, count, buffer.data());
    return static_cast<long long>(count);
  }

 private:
  std::string bytes_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> MemoryFile(std::string bytes) { return std::make_unique<BytesFile>(std::move(bytes)); }

void MountFolder(std::shared_ptr<const PackedFolder> folder) { Mounted() = std::move(folder); }

bool FolderMounted() { return Mounted() != nullptr; }

bool FileExists(const std::string& path) {
  if (TooLong(path)) return false;
  if (const PackedFolder* folder = MountedFor(path)) return folder->HasFile(path);
  const std::string native = NativePath(path);
  return !HasNulByte(native) && NativeFileExists(native);
}

InputFile::InputFile(const std::string& path, PathKind kind) {
  if (TooLong(path)) {
    error_ = TextFileError::kBadFileName;
    return;
  }
  if (kind == PathKind::program) {
    if (const PackedFolder* folder = MountedFor(path)) {
      try {
        packed_ = folder->OpenFile(path);
      } catch (const std::runtime_error&) {
        // The archive listed the file but cannot reach it now.
        error_ = TextFileError::kReadFault;
        return;
      }
      if (packed_ == nullptr) {
        error_ = TextFileError::kFileNotFound;
      } else {
        size_ = packed_->Size();
      }
      return;
    }
  }
  const std::string native = kind == PathKind::program ? NativePath(path) : path;
  if (HasNulByte(native)) {
    error_ = TextFileError::kBadFileName;
    return;
  }
  Open(native);
}

InputFile::~InputFile() { Close(); }

long long InputFile::Read(std::span<std::uint8_t> buffer) {
  if (error_ != 0) return -1;
  if (packed_ != nullptr) {
    const long long got = packed_->Read(buffer);
    if (got < 0) error_ = TextFileError::kReadFault;
    return got;
  }
  std::size_t used = 0;
  while (used < buffer.size()) {
    const long long got = ReadSome(buffer.subspan(used));
    if (got < 0) return -1;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(used);
}

bool InputFile::Skip(std::uint64_t count) {
  if (error_ != 0) return false;
  if (packed_ == nullptr) return count == 0 || SkipSome(count);
  std::vector<std::uint8_t> discarded(static_cast<std::size_t>(std::min<std::uint64_t>(count, kSkipChunkBytes)));
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, discarded.size()));
    const long long got = Read(std::span(discarded).first(piece));
    if (got < 0) return false;
    if (static_cast<std::size_t>(got) < piece) return true;  // the end: reads give nothing from here
    count -= piece;
  }
  return true;
}

std::string ReadTextFile(const std::string& path) {
  InputFile file(path);
  return ReadWhole(file, path, kMaxTextFileBytes);
}

std::string ReadNativeFile(const std::string& nativePath, std::uint64_t limit) {
  InputFile file(nativePath, InputFile::PathKind::native);
  return ReadWhole(file, Cp932(nativePath), static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX - 1)));
}

}  // namespace Host

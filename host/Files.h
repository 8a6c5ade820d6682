// host/Files.h -- the file boundary: reading files named by program paths (cp932, "dat\" style).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/Paths.h"

namespace Host {

// A program path longer than this names no file on any file system; it is refused as a bad name
// before anything is made of it.
constexpr std::size_t kMaxProgramPathBytes = 32768;

// The data of a file kept in memory rather than on the file system (an archive's entry, unpacked
// as it is read).
class PackedFile {
 public:
  virtual ~PackedFile() = default;
  // The size the file declares; its data may end sooner or run on (the readers bound what they read).
  virtual std::uint64_t Size() const = 0;
  // Fills the buffer, stopping early only at the file's end; returns the bytes read, or -1 when
  // the data is damaged.
  virtual long long Read(std::span<std::uint8_t> buffer) = 0;
};

// A folder of packed files (a story in an archive) that relative program paths can name in place
// of the current folder.
class PackedFolder {
 public:
  virtual ~PackedFolder() = default;
  // True when a file (not a folder) lies at the relative program path, each name found as on the
  // file system: exactly, else as the one entry that matches it ignoring the case of A to Z.
  virtual bool HasFile(const std::string& path) const = 0;
  // The file at the relative program path, found as HasFile finds it, or nullptr.
  virtual std::unique_ptr<PackedFile> OpenFile(const std::string& path) const = 0;
  // The files at these relative program paths are likely to be read next, in this order: a folder
  // read from afar may fetch them now. Nothing by default.
  virtual void ReadAhead(const std::vector<std::string>& paths) const { (void)paths; }
};

// From now on relative program paths ("dat\story.txt") name the files of the packed folder, as if
// it were the current folder; absolute paths still name the file system. nullptr: the current
// folder again.
void MountFolder(std::shared_ptr<const PackedFolder> folder);
// True while a packed folder is mounted.
bool FolderMounted();
// Tells the mounted folder, if any, which files (relative program paths) are likely to be read
// next (PackedFolder::ReadAhead); nothing happens without one.
void ReadAhead(const std::vector<std::string>& paths);

// The web build's alone (no other platform has a page around the player). The story the page hands
// the player, read where the page keeps it (a folder or files chosen, an archive, a published story)
// a piece at a time as the player asks: the paths of its files as the page lists them (UTF-8, as
// picked: "lantern/dat/海.bmp"), or nothing when the page lists none (a published folder). Raises
// std::runtime_error when the page cannot give the list.
std::optional<std::vector<std::string>> ListPageStory();

// A file of the page's story: its names below the story folder (code page 932) and its path as the
// page lists it.
struct PageStoryFile {
  std::vector<std::string> names;
  std::string path;
};

// Mounts the page's story as the current folder: the files given, found by their names as on disk
// (FileList::Find); without a list, each file asked of the page by the name the script writes.
void MountPageStory(std::optional<std::vector<PageStoryFile>> files);

// True when something that is not a folder exists at what the program path names (NativePath,
// or the mounted folder's file).
bool FileExists(const std::string& path);

// A regular file opened for reading, found by its program path (or a file of the mounted folder).
// Opening and reading never wait for a writer or a device: anything that is not a regular file (a
// folder, a FIFO, a device, a socket) is refused as a file that cannot be opened; a symbolic link
// to a regular file is fine.
class InputFile {
 public:
  // How the path given is written: a program path (cp932, found through NativePath and the
  // mounted folder) or a file-system path (UTF-8, taken as it is).
  enum class PathKind { program, native };

  explicit InputFile(const std::string& path, PathKind kind = PathKind::program);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return error_ == 0; }
  // 0 while all is well; else the text-file error code of the failure (2 not found, 3 bad name (a
  // NUL byte, or longer than kMaxProgramPathBytes), 4 too many files, 5 access denied or not a
  // regular file, 30 any other fault, damaged data of a packed file included).
  int Error() const { return error_; }
  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Fills the buffer from the file, stopping early only at its end; returns the bytes read, or
  // -1 with Error() set when reading fails.
  long long Read(std::span<std::uint8_t> buffer);
  // Moves on count bytes without reading them (past the end, reads then give nothing); false
  // with Error() set when that fails. A packed file is read on as far, as it can only be read
  // in order.
  bool Skip(std::uint64_t count);

 private:
  // The platform's part: opening the file at a file-system path, refused unless regular; reading
  // it; closing it.
  void Open(const std::string& nativePath);
  // The platform's one read: up to buffer.size() bytes, 0 at the end, -1 with error_ set on failure.
  long long ReadSome(std::span<std::uint8_t> buffer);
  // The platform's move of the read position count bytes on; false with error_ set on failure.
  bool SkipSome(std::uint64_t count);
  void Close();

  // The platform's handle: a file descriptor, or a Windows file handle; kNoHandle while none is open
  // (-1 is both an invalid descriptor and INVALID_HANDLE_VALUE).
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  std::unique_ptr<PackedFile> packed_;  // a file of the mounted folder, in place of a handle
  int error_ = 0;
  std::uint64_t size_ = 0;
};

// A file read a piece at a time at any offset, held open: what archives are read from.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to buffer.size() bytes at offset: fewer only at the file's end; -1 when reading fails.
  virtual long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

// A regular file at a file-system path, opened as InputFile opens one (never waiting on a FIFO or
// a device; anything but a regular file refused). Raises TextFileError with InputFile's codes.
std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& nativePath);

// Bytes in memory read as such a file (tests, fuzzing).
std::unique_ptr<RandomAccessFile> MemoryFile(std::string bytes);

// Reads a whole text file as bytes (at most 256 MiB). A file that cannot be opened or read
// raises TextFileError with the code that matches the cause (2 not found, 3 bad name, 4 too many
// files, 5 access denied or not a regular file, 8 too large (FileTooLargeError, which names the
// file and the limit), 101 disk full, 30 any other fault).
std::string ReadTextFile(const std::string& path);

// Reads a whole file at a file-system path as bytes, at most limit of them; the same errors as
// ReadTextFile, the too-large one naming the path.
std::string ReadNativeFile(const std::string& nativePath, std::uint64_t limit);

}  // namespace Host

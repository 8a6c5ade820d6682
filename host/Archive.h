// host/Archive.h -- a zip or LHA archive read in memory: its files listed by name, each unpacked as
// it is read, and a folder of it that relative program paths can name (MountFolder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Files.h"

namespace Host {

// An archive the library cannot list; what() is the library's reason, in UTF-8.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest archive file read, and the most files one may list.
inline constexpr std::uint64_t kMaxArchiveBytes = 256u << 20;
inline constexpr std::size_t kMaxArchiveFiles = 100000;

// The bytes of a zip or LHA archive and the list of its files. Only those two formats are read,
// whatever the name; nothing is ever written to disk.
class Archive {
 public:
  struct Entry {
    // The names of its path in code page 932, folders first: taken as UTF-8 where the archive
    // marks them so, or where every name of the archive is valid UTF-8 (as Linux and macOS write
    // them unmarked), else as code page 932 (as archives made on Japanese Windows store them).
    std::vector<std::string> names;
    std::uint64_t size = 0;  // as the archive declares it
    std::size_t header = 0;  // its place among the archive's headers
    bool encrypted = false;  // its data is protected by a password, which is not supported
  };

  // Lists the files of the archive held in bytes. Left out: folders, links and devices, paths with
  // a ".." name or that start at a root or drive, names that code page 932 cannot hold, and
  // everything under a name that starts with "." or is "__MACOSX" (what other systems add beside
  // the files). Raises ArchiveError when the library cannot read the list, or it holds more than
  // kMaxArchiveFiles files.
  explicit Archive(std::string bytes);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  // The file at the names given (code page 932), each found exactly, else as the one name of its
  // folder that matches it ignoring the case of A to Z; nullptr when there is none (or several).
  const Entry* Find(const std::vector<std::string>& names) const;
  // A file's data, unpacked as it is read. Damaged data ends the reading with -1.
  std::unique_ptr<PackedFile> Open(const Entry& entry) const;

 private:
  std::string bytes_;
  std::vector<Entry> entries_;
  // How the names were read, for reading the headers again (the web player, which reads no archive,
  // has no use for it).
  [[maybe_unused]] bool unmarkedAsUtf8_ = false;
};

// Reads the archive at a file-system path (at most kMaxArchiveBytes) and lists it. Raises
// TextFileError for a file that cannot be read, ArchiveError for one the library cannot list.
std::shared_ptr<const Archive> ReadArchive(const std::string& nativePath);

// The folder of an archive at the names given (none: the archive's top), for MountFolder.
std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive> archive,
                                                  std::vector<std::string> folder);

}  // namespace Host

// host/Archive.h -- a zip or LHA archive read where it lies: its files listed by name, each unpacked
// as it is read, and a folder of it that relative program paths can name (MountFolder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/FileList.h"
#include "host/Files.h"

namespace Host {

// An archive the library cannot list; what() is the library's reason, in UTF-8.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most files an archive may list: its index is kept in memory, and each file opened walks the
// headers before it.
inline constexpr std::size_t kMaxArchiveFiles = 100000;

// An archive that holds more files than kMaxArchiveFiles: a limit of the player's, not damage.
class TooManyFilesError : public ArchiveError {
 public:
  using ArchiveError::ArchiveError;
};

// A zip or LHA archive read from its file a piece at a time, and the list of its files. Only those
// two formats are read, whatever the name; nothing is ever written to disk, and nothing holds the
// whole archive in memory. One thread at a time reads it (opening a file moves the kept reader).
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

  // Lists the files of the archive in file, which it keeps open: once, read where it lies (a zip
  // from its central directory, LHA skipping over the data). Left out: folders, links and devices,
  // and the paths FileNames leaves out. Raises ArchiveError when the library cannot read the list, and
  // TooManyFilesError when it holds more than kMaxArchiveFiles files.
  explicit Archive(std::shared_ptr<RandomAccessFile> file);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  // The entries' names, numbered as Entries() are.
  const FileList& Files() const { return files_; }
  // The file at the names given (code page 932), as FileList::Find finds it; nullptr when none.
  const Entry* Find(const std::vector<std::string>& names) const;
  // A file's data, unpacked as it is read: the library walks the headers up to it again (from the
  // start, or on from the file opened last when that lies before it), which reads little or nothing
  // of the file, as the reads of the listing are kept. Damaged data ends the reading with -1.
  std::unique_ptr<PackedFile> Open(const Entry& entry) const;

  // What the library asks of the file, kept by offset, and the reader of the file opened last.
  class Source;

 private:
  std::shared_ptr<Source> source_;
  std::vector<Entry> entries_;
  FileList files_;  // the entries' names, in the same order
  // How the names were read, for reading the headers again (the web player, which reads no archive,
  // has no use for it).
  [[maybe_unused]] bool unmarkedAsUtf8_ = false;
};

// Opens the archive at a file-system path and lists it; the file stays open while the archive
// lives. Raises TextFileError for a file that cannot be opened, ArchiveError for one the library
// cannot list, TooManyFilesError for one with too many files.
std::shared_ptr<const Archive> ReadArchive(const std::string& nativePath);

// The folder of an archive at the names given (none: the archive's top), for MountFolder.
std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive> archive,
                                                  std::vector<std::string> folder);

}  // namespace Host

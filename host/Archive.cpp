// host/Archive.cpp -- zip and LHA archives through libarchive, read from memory.
//
// libarchive hands out a name as UTF-8 only after converting it to the current locale's character
// set, which on POSIX systems is often ASCII (the C locale): every Japanese name would be lost. So
// each call that reads headers runs with the thread's locale set to a UTF-8 one. Windows keeps the
// names in UTF-16, which is taken as it is. Names not marked as UTF-8 are read as code page 932.
#include "host/Archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>

#include "host/CodePage.h"

#ifndef _WIN32
#include <locale.h>
#endif

namespace Host {
namespace {

// The character set of names that an archive does not mark as UTF-8.
constexpr const char* kNameOptions = "zip:hdrcharset=CP932,lha:hdrcharset=CP932";

#ifdef _WIN32
// Windows keeps the names in UTF-16: nothing to set.
class Utf8Names {
 public:
  Utf8Names() {}
};

// A header's path in UTF-8, from the UTF-16 that libarchive keeps on Windows (its own UTF-8 form
// is not filled in there).
std::optional<std::string> PathOf(archive_entry* header) {
  const wchar_t* wide = archive_entry_pathname_w(header);
  if (wide == nullptr) return std::nullopt;
  std::string utf8;
  for (const wchar_t* unit = wide; *unit != 0; ++unit) {
    char32_t point = static_cast<char16_t>(*unit);
    const char32_t next = static_cast<char16_t>(unit[1]);
    if (point >= 0xD800 && point <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (next - 0xDC00);
      ++unit;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    AppendUtf8(utf8, point);
  }
  return utf8;
}
#else
// The calling thread's locale is a UTF-8 one for the object's life.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = [] {
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return locale;
      }
      return static_cast<locale_t>(0);
    }();
    if (utf8 != static_cast<locale_t>(0)) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// A header's path in UTF-8 (converted while Utf8Names is in force).
std::optional<std::string> PathOf(archive_entry* header) {
  const char* path = archive_entry_pathname_utf8(header);
  if (path == nullptr) return std::nullopt;
  return std::string(path);
}
#endif

struct FreeReader {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, FreeReader>;

std::string Reason(archive* reader) {
  const char* reason = archive_error_string(reader);
  return reason != nullptr ? reason : "the archive cannot be read";
}

// A reader of the zip and LHA archive in bytes, positioned before its first header.
Reader OpenReader(const std::string& bytes) {
  Reader reader(archive_read_new());
  if (reader == nullptr) throw std::bad_alloc();
  if (archive_read_support_format_zip(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
      archive_read_set_options(reader.get(), kNameOptions) != ARCHIVE_OK ||
      archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    throw ArchiveError(Reason(reader.get()));
  }
  return reader;
}

// The next header; false at the end. A header whose name could not be converted still counts.
bool NextHeader(archive* reader, archive_entry*& entry) {
  const int result = archive_read_next_header(reader, &entry);
  if (result == ARCHIVE_EOF) return false;
  if (result < ARCHIVE_WARN) throw ArchiveError(Reason(reader));
  return true;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The code page 932 names of a file's UTF-8 path, or nothing when the file is left out (see
// Archive's constructor).
std::optional<std::vector<std::string>> FileNames(std::string_view path) {
  if (path.empty() || IsPathSeparator(path[0])) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    // "..", a drive ("C:" as the first name), what macOS and hidden files add.
    if (name == ".." || name[0] == '.' || name == "__MACOSX") return std::nullopt;
    if (names.empty() && name.size() == 2 && name[1] == ':') return std::nullopt;
    std::string cp932 = Cp932(name);
    if (Utf8FromCp932(cp932) != name) return std::nullopt;
    names.push_back(std::move(cp932));
  }
  if (names.empty()) return std::nullopt;
  return names;
}

// A file's data, unpacked from its reader as it is read.
class ArchiveFile : public PackedFile {
 public:
  ArchiveFile(Reader reader, std::uint64_t size) : reader_(std::move(reader)), size_(size) {}

  std::uint64_t Size() const override { return size_; }

  long long Read(std::span<std::uint8_t> buffer) override {
    std::size_t used = 0;
    while (used < buffer.size()) {
      const la_ssize_t got = archive_read_data(reader_.get(), buffer.data() + used, buffer.size() - used);
      if (got < 0) return -1;
      if (got == 0) break;
      used += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(used);
  }

 private:
  Reader reader_;
  std::uint64_t size_;
};

// A file of an archive that keeps the archive it reads from.
class HeldFile : public PackedFile {
 public:
  HeldFile(std::shared_ptr<const Archive> archive, std::unique_ptr<PackedFile> file)
      : archive_(std::move(archive)), file_(std::move(file)) {}
  std::uint64_t Size() const override { return file_->Size(); }
  long long Read(std::span<std::uint8_t> buffer) override { return file_->Read(buffer); }

 private:
  std::shared_ptr<const Archive> archive_;
  std::unique_ptr<PackedFile> file_;
};

class Folder : public PackedFolder {
 public:
  Folder(std::shared_ptr<const Archive> archive, std::vector<std::string> folder)
      : archive_(std::move(archive)), folder_(std::move(folder)) {}

  bool HasFile(const std::string& path) const override { return Find(path) != nullptr; }

  std::unique_ptr<PackedFile> OpenFile(const std::string& path) const override {
    const Archive::Entry* entry = Find(path);
    if (entry == nullptr) return nullptr;
    return std::make_unique<HeldFile>(archive_, archive_->Open(*entry));
  }

 private:
  const Archive::Entry* Find(const std::string& path) const {
    const ProgramNames split = SplitProgramPath(path);
    if (split.folder || split.names.empty()) return nullptr;
    std::vector<std::string> names = folder_;
    names.insert(names.end(), split.names.begin(), split.names.end());
    return archive_->Find(names);
  }

  std::shared_ptr<const Archive> archive_;
  std::vector<std::string> folder_;
};

}  // namespace

Archive::Archive(std::string bytes) : bytes_(std::move(bytes)) {
  Utf8Names utf8;
  Reader reader = OpenReader(bytes_);
  archive_entry* header = nullptr;
  for (std::size_t index = 0; NextHeader(reader.get(), header); ++index) {
    if (archive_entry_filetype(header) != AE_IFREG) continue;
    const std::optional<std::string> path = PathOf(header);
    if (!path) continue;
    std::optional<std::vector<std::string>> names = FileNames(*path);
    if (!names) continue;
    if (entries_.size() == kMaxArchiveFiles) {
      throw ArchiveError("the archive holds more than " + std::to_string(kMaxArchiveFiles) + " files");
    }
    const std::uint64_t size =
        archive_entry_size_is_set(header) != 0 ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(header))) : 0;
    entries_.push_back({std::move(*names), size, index});
  }
}

Archive::~Archive() = default;

const Archive::Entry* Archive::Find(const std::vector<std::string>& names) const {
  std::vector<const Entry*> candidates;
  for (const Entry& entry : entries_) {
    if (entry.names.size() == names.size()) candidates.push_back(&entry);
  }
  // Level by level, as a folder on disk is searched: the exact name, else the one that matches
  // ignoring case (several different ones: none).
  for (std::size_t level = 0; level < names.size() && !candidates.empty(); ++level) {
    const std::string& wanted = names[level];
    std::optional<std::string> chosen;
    bool exact = false, several = false;
    for (const Entry* entry : candidates) {
      const std::string& name = entry->names[level];
      if (name == wanted) {
        exact = true;
        chosen = name;
        break;
      }
      if (SameIgnoringCase(name, wanted)) {
        several = several || (chosen && *chosen != name);
        chosen = name;
      }
    }
    if (!chosen || (several && !exact)) return nullptr;
    std::erase_if(candidates, [&](const Entry* entry) { return entry->names[level] != *chosen; });
  }
  return candidates.empty() ? nullptr : candidates.front();
}

std::unique_ptr<PackedFile> Archive::Open(const Entry& entry) const {
  Utf8Names utf8;
  Reader reader = OpenReader(bytes_);
  archive_entry* header = nullptr;
  for (std::size_t index = 0; index <= entry.header; ++index) {
    if (!NextHeader(reader.get(), header)) throw ArchiveError("the archive ended before one of its files");
  }
  return std::make_unique<ArchiveFile>(std::move(reader), entry.size);
}

std::shared_ptr<const Archive> ReadArchive(const std::string& nativePath) {
  return std::make_shared<const Archive>(ReadNativeFile(nativePath, kMaxArchiveBytes));
}

std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive> archive,
                                                  std::vector<std::string> folder) {
  return std::make_shared<const Folder>(std::move(archive), std::move(folder));
}

}  // namespace Host

// host/libarchive/Archive.cpp -- zip and LHA archives through libarchive, read from memory: shared by
// the platforms that read archives with it (posix/ and win32/ compile it, and the web's archive
// module), each saying in host/libarchive/ArchiveNames.h how a name comes out of libarchive.
//
// Names. A zip marks the names it stores in UTF-8; the others are in whatever the system that made
// it used: code page 932 on Japanese Windows, where these stories were made, but UTF-8 from Info-ZIP
// on Linux and from macOS, neither of which marks them. A name in code page 932 with any Japanese
// character in it is almost never valid UTF-8 (its lead bytes 0x81-0x9F are continuation bytes
// there, and its trail bytes rarely follow a lead byte as UTF-8 wants), while UTF-8 is always
// valid. So an archive is read twice at most: first with every name as UTF-8, kept when every
// name of it converts (marked or not; names of ASCII alone read the same either way); else again
// with the unmarked names as code page 932, converted by the host (Host::Utf8FromCp932), as every
// platform converts that code page. libarchive shows no zip's mark, and converts no code page 932
// in the browser, so the second reading takes unmarked names as ISO-8859-1, which gives each byte
// as the character of its value: a name with a character past U+00FF was marked (UTF-8, or LHA's
// UTF-16), any other is the archive's own bytes. (A marked name of Latin-1 letters alone is taken as
// bytes too; code page 932 holds none of those letters, so such a file is left out either way.)
// libarchive reads "\" in an LHA level 0 name as a folder separator, also where it is the trail
// byte of a double-byte character ("表" is 0x95 0x5C): a "/" right after a lead byte, which no
// code page 932 name holds, is given back its "\".
#include "host/Archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>

#include "host/CodePage.h"
#include "host/libarchive/ArchiveNames.h"

namespace Host {
namespace {

// How the names an archive does not mark are read, in the order tried.
enum class UnmarkedNames { kUtf8, kBytes };

const char* NameOptions(UnmarkedNames unmarked) {
  return unmarked == UnmarkedNames::kUtf8 ? "zip:hdrcharset=UTF-8,lha:hdrcharset=UTF-8"
                                          : "zip:hdrcharset=ISO-8859-1,lha:hdrcharset=ISO-8859-1";
}

struct FreeReader {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, FreeReader>;

std::string Reason(archive* reader) {
  const char* reason = archive_error_string(reader);
  return reason != nullptr ? reason : "the archive cannot be read";
}

// A reader of the zip and LHA archive in bytes, positioned before its first header.
Reader OpenReader(const std::string& bytes, UnmarkedNames unmarked) {
  Reader reader(archive_read_new());
  if (reader == nullptr) throw std::bad_alloc();
  if (archive_read_support_format_zip(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
      archive_read_set_options(reader.get(), NameOptions(unmarked)) != ARCHIVE_OK ||
      archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    throw ArchiveError(Reason(reader.get()));
  }
  return reader;
}

// The next header: kHeader, kEnd, or kNameNotConverted when libarchive could not convert its name
// (a warning for a zip's, a failure for an LHA archive's). Any other failure raises ArchiveError.
enum class Next { kHeader, kEnd, kNameNotConverted };
Next NextHeader(archive* reader, archive_entry*& entry, UnmarkedNames unmarked) {
  const int result = archive_read_next_header(reader, &entry);
  if (result == ARCHIVE_EOF) return Next::kEnd;
  if (result == ARCHIVE_OK) return Next::kHeader;
  // Read as UTF-8, any complaint may be a name that is not: the archive is read again the other way,
  // which says what is really wrong with it.
  if (unmarked == UnmarkedNames::kUtf8) return Next::kNameNotConverted;
  if (result == ARCHIVE_WARN) return Next::kHeader;
  throw ArchiveError(Reason(reader));
}

// In the archive's own bytes of a name (code page 932), a "/" right after a lead byte was its "\".
void RestoreTrailBackslashes(std::string& cp932) {
  for (std::size_t i = 0; i < cp932.size(); i += CharacterLength(cp932, i)) {
    if (CharacterLength(cp932, i) == 2 && cp932[i + 1] == '/') cp932[i + 1] = '\\';
  }
}

// A header's path in UTF-8, read as the file header says.
std::optional<std::string> PathOf(archive_entry* header, UnmarkedNames unmarked) {
  const wchar_t* wide = archive_entry_pathname_w(header);
  if (wide == nullptr) return std::nullopt;
  const std::wstring_view name(wide);
  const bool marked = std::any_of(name.begin(), name.end(), [](wchar_t c) { return static_cast<char32_t>(c) > 0xFF; });
  if (unmarked == UnmarkedNames::kUtf8 || marked) return Utf8FromArchiveName(name);
  std::string bytes;
  for (const wchar_t c : name) bytes.push_back(static_cast<char>(c));
  RestoreTrailBackslashes(bytes);
  return Utf8FromCp932(bytes);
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

namespace {

// The files of the archive in bytes, its unmarked names read as said; nothing when, read as UTF-8,
// a name does not convert.
std::optional<std::vector<Archive::Entry>> ListFiles(const std::string& bytes, UnmarkedNames unmarked) {
  std::vector<Archive::Entry> entries;
  Reader reader = OpenReader(bytes, unmarked);
  archive_entry* header = nullptr;
  for (std::size_t index = 0;; ++index) {
    const Next next = NextHeader(reader.get(), header, unmarked);
    if (next == Next::kEnd) break;
    std::optional<std::string> path = PathOf(header, unmarked);
    if (next == Next::kNameNotConverted || (unmarked == UnmarkedNames::kUtf8 && !path)) return std::nullopt;
    if (archive_entry_filetype(header) != AE_IFREG || !path) continue;
    std::optional<std::vector<std::string>> names = FileNames(*path);
    if (!names) continue;
    if (entries.size() == kMaxArchiveFiles) {
      throw ArchiveError("the archive holds more than " + std::to_string(kMaxArchiveFiles) + " files");
    }
    const std::uint64_t size =
        archive_entry_size_is_set(header) != 0 ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(header))) : 0;
    entries.push_back({std::move(*names), size, index, archive_entry_is_encrypted(header) != 0});
  }
  return entries;
}

}  // namespace

Archive::Archive(std::string bytes) : bytes_(std::move(bytes)) {
  ArchiveNameReading reading;
  if (std::optional<std::vector<Entry>> utf8 = ListFiles(bytes_, UnmarkedNames::kUtf8)) {
    entries_ = std::move(*utf8);
    unmarkedAsUtf8_ = true;
  } else {
    entries_ = std::move(*ListFiles(bytes_, UnmarkedNames::kBytes));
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
  ArchiveNameReading reading;
  const UnmarkedNames unmarked = unmarkedAsUtf8_ ? UnmarkedNames::kUtf8 : UnmarkedNames::kBytes;
  Reader reader = OpenReader(bytes_, unmarked);
  archive_entry* header = nullptr;
  for (std::size_t index = 0; index <= entry.header; ++index) {
    if (NextHeader(reader.get(), header, unmarked) != Next::kHeader) {
      throw ArchiveError("the archive ended before one of its files");
    }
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

// host/libarchive/Archive.cpp -- zip and LHA archives through libarchive, read from their file a piece
// at a time: shared by the platforms that read archives with it (posix/ and win32/ compile it, and
// the web's archive module), each saying in host/libarchive/ArchiveNames.h how a name comes out of
// libarchive.
//
// Reading. libarchive reads through our read, seek and skip callbacks, so its seekable zip reader
// lists a zip from its central directory and reaches a file's data without unpacking what comes
// before it, and LHA is listed by skipping over the data. libarchive cannot go back to a file it
// has listed: each file opened is reached by a new reader that walks the headers to it (or by the
// reader of the file opened last, going on, when that lies before it). The walk costs no reading:
// the reads of the listing (headers, the central directory, the zip's end), and any read right after
// a jump, are kept by offset in a bounded cache. Reads right after a jump are small (a header's
// worth); reads that go on in order grow, up to the declared size of the file being unpacked, so a
// picture's data comes in a few large reads (on the web each read is a request to a server).
//
// Names. A zip marks the names it stores in UTF-8; the others are in whatever the system that made
// it used: code page 932 on Japanese Windows, where these stories were made, but UTF-8 from Info-ZIP
// on Linux and from macOS, neither of which marks them. A name in code page 932 with any Japanese
// character in it is almost never valid UTF-8 (its lead bytes 0x81-0x9F are continuation bytes
// there, and its trail bytes rarely follow a lead byte as UTF-8 wants), while UTF-8 is always
// valid. So an archive is listed twice at most: first with every name as UTF-8, kept when every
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
#include <cerrno>
#include <cstdio>
#include <exception>
#include <list>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "host/CodePage.h"
#include "host/libarchive/ArchiveNames.h"

namespace Host {
namespace {

// A read right after a jump: a header's worth (a zip's local header, an LHA header).
constexpr std::size_t kHeaderReadBytes = 512;
// A jump this near the file's end reads on to the end: a zip's end records lie there, and
// libarchive looks for them in the last 16 KiB.
constexpr std::uint64_t kEndReadBytes = std::uint64_t{64} << 10;
// The most one read grows to while listing (a large central directory), and while unpacking.
constexpr std::size_t kListingReadBytes = std::size_t{256} << 10;
constexpr std::size_t kLargestReadBytes = std::size_t{4} << 20;
// The bytes of reads kept for the walks of later openings, the least recently used given up first.
constexpr std::size_t kCacheBytes = std::size_t{8} << 20;

using Block = std::vector<std::uint8_t>;

// Reads of the archive's file kept by their offset.
class ReadCache {
 public:
  struct Hit {
    std::shared_ptr<const Block> block;
    std::size_t from = 0;  // where in the block the offset asked for lies
  };

  // The kept read that holds the byte at offset, if any.
  std::optional<Hit> Find(std::uint64_t offset) {
    auto found = blocks_.upper_bound(offset);
    if (found == blocks_.begin()) return std::nullopt;
    --found;
    const std::uint64_t from = offset - found->first;
    if (from >= found->second.bytes->size()) return std::nullopt;
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return Hit{found->second.bytes, static_cast<std::size_t>(from)};
  }

  void Keep(std::uint64_t offset, std::shared_ptr<const Block> bytes) {
    if (bytes->empty() || bytes->size() > kCacheBytes || blocks_.contains(offset)) return;
    held_ += bytes->size();
    uses_.push_front(offset);
    blocks_.emplace(offset, Kept{std::move(bytes), uses_.begin()});
    while (held_ > kCacheBytes) {
      const auto oldest = blocks_.find(uses_.back());
      held_ -= oldest->second.bytes->size();
      blocks_.erase(oldest);
      uses_.pop_back();
    }
  }

 private:
  struct Kept {
    std::shared_ptr<const Block> bytes;
    std::list<std::uint64_t>::iterator use;
  };
  std::map<std::uint64_t, Kept> blocks_;
  std::list<std::uint64_t> uses_;  // the kept offsets, the most recently used first
  std::size_t held_ = 0;
};

class Stream;

struct FreeReader {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// A reader of an archive, with the stream it reads through (the reader goes first), and the
// count of headers it has read.
struct Reader {
  std::unique_ptr<Stream> stream;
  std::unique_ptr<archive, FreeReader> reader;
  std::size_t header = 0;  // the headers read so far

  archive* get() const { return reader.get(); }
};

}  // namespace

// The archive's file, the reads kept of it, and the reader of the file opened last, left after
// that file's header for the next opening to go on from.
class Archive::Source {
 public:
  explicit Source(std::shared_ptr<RandomAccessFile> file) : file_(std::move(file)) {}

  RandomAccessFile& File() { return *file_; }
  ReadCache& Cache() { return cache_; }

  bool listing = false;  // while listing, every read is kept
  std::optional<Reader> parked;

 private:
  std::shared_ptr<RandomAccessFile> file_;
  ReadCache cache_;
};

namespace {

using Source = Archive::Source;

// One reader's way through the archive's file: where it is, what it handed libarchive last, and
// how much it reads next.
class Stream {
 public:
  explicit Stream(Source& source) : source_(source) {}

  la_ssize_t Read(archive* reader, const void** buffer) {
    held_.reset();  // libarchive is done with what it was handed last
    const std::uint64_t size = source_.File().Size();
    if (position_ >= size) return 0;
    std::size_t got = 0;
    if (std::optional<ReadCache::Hit> hit = source_.Cache().Find(position_)) {
      held_ = std::move(hit->block);
      *buffer = held_->data() + hit->from;
      got = held_->size() - hit->from;
    } else {
      const std::uint64_t left = size - position_;
      const std::size_t want = afterJump_ && left <= kEndReadBytes ? static_cast<std::size_t>(left)
                                                                   : static_cast<std::size_t>(std::min<std::uint64_t>(nextRead_, left));
      const bool keep = source_.listing || afterJump_;
      std::shared_ptr<Block> block;
      try {
        block = keep || own_.use_count() != 1 ? std::make_shared<Block>() : own_;
        block->resize(want);
      } catch (const std::bad_alloc&) {
        archive_set_error(reader, ENOMEM, "no memory to read the archive");
        return ARCHIVE_FATAL;
      }
      const long long read = source_.File().ReadAt(position_, *block);
      if (read < 0) {
        archive_set_error(reader, EIO, "the archive's file cannot be read");
        return ARCHIVE_FATAL;
      }
      block->resize(static_cast<std::size_t>(read));
      if (keep) {
        source_.Cache().Keep(position_, block);
      } else {
        own_ = block;
      }
      held_ = block;
      *buffer = block->data();
      got = block->size();
    }
    position_ += got;
    afterJump_ = false;
    // Reads that go on in order grow: the next header, the rest of a directory, a file's data.
    const std::size_t largest = unpacking_ > 0 ? kLargestReadBytes : kListingReadBytes;
    nextRead_ = std::min(std::max(got * 2, static_cast<std::size_t>(std::min<std::uint64_t>(unpacking_, largest))), largest);
    nextRead_ = std::max(nextRead_, kHeaderReadBytes);
    return static_cast<la_ssize_t>(got);
  }

  la_int64_t Seek(archive* reader, la_int64_t offset, int whence) {
    const auto size = static_cast<la_int64_t>(source_.File().Size());
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(position_) : size;
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base)) {
      archive_set_error(reader, EINVAL, "a place outside the archive's file");
      return ARCHIVE_FATAL;
    }
    Jump(static_cast<std::uint64_t>(base + offset));
    return static_cast<la_int64_t>(position_);
  }

  la_int64_t Skip(la_int64_t request) {
    // Never past the end: libarchive reads what is short and finds the file truncated.
    const std::uint64_t left = source_.File().Size() - std::min(position_, source_.File().Size());
    const std::uint64_t skipped = std::min(static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)), left);
    Jump(position_ + skipped);
    return static_cast<la_int64_t>(skipped);
  }

  // The data of a file of this declared size is read next: reads grow to it at once (0: headers).
  void Unpacking(std::uint64_t declaredSize) {
    unpacking_ = declaredSize;
    nextRead_ = std::max(nextRead_, static_cast<std::size_t>(std::min<std::uint64_t>(declaredSize, kLargestReadBytes)));
  }

 private:
  void Jump(std::uint64_t position) {
    position_ = position;
    afterJump_ = true;
    nextRead_ = kHeaderReadBytes;
  }

  Source& source_;
  std::uint64_t position_ = 0;
  bool afterJump_ = true;
  std::size_t nextRead_ = kHeaderReadBytes;
  std::uint64_t unpacking_ = 0;
  std::shared_ptr<const Block> held_;  // what libarchive reads from until it asks again
  std::shared_ptr<Block> own_;         // the buffer of reads that are not kept, used again
};

la_ssize_t ReadCallback(archive* reader, void* stream, const void** buffer) {
  return static_cast<Stream*>(stream)->Read(reader, buffer);
}

la_int64_t SeekCallback(archive* reader, void* stream, la_int64_t offset, int whence) {
  return static_cast<Stream*>(stream)->Seek(reader, offset, whence);
}

la_int64_t SkipCallback(archive*, void* stream, la_int64_t request) { return static_cast<Stream*>(stream)->Skip(request); }

// How the names an archive does not mark are read, in the order tried.
enum class UnmarkedNames { kUtf8, kBytes };

const char* NameOptions(UnmarkedNames unmarked) {
  return unmarked == UnmarkedNames::kUtf8 ? "zip:hdrcharset=UTF-8,lha:hdrcharset=UTF-8"
                                          : "zip:hdrcharset=ISO-8859-1,lha:hdrcharset=ISO-8859-1";
}

std::string Reason(archive* reader) {
  const char* reason = archive_error_string(reader);
  return reason != nullptr ? reason : "the archive cannot be read";
}

Reader OpenReader(Source& source, UnmarkedNames unmarked) {
  Reader opened{std::make_unique<Stream>(source), std::unique_ptr<archive, FreeReader>(archive_read_new())};
  archive* reader = opened.get();
  if (reader == nullptr) throw std::bad_alloc();
  if (archive_read_support_format_zip(reader) != ARCHIVE_OK || archive_read_support_format_lha(reader) != ARCHIVE_OK ||
      archive_read_set_options(reader, NameOptions(unmarked)) != ARCHIVE_OK ||
      archive_read_set_read_callback(reader, ReadCallback) != ARCHIVE_OK ||
      archive_read_set_seek_callback(reader, SeekCallback) != ARCHIVE_OK ||
      archive_read_set_skip_callback(reader, SkipCallback) != ARCHIVE_OK ||
      archive_read_set_callback_data(reader, opened.stream.get()) != ARCHIVE_OK || archive_read_open1(reader) != ARCHIVE_OK) {
    throw ArchiveError(Reason(reader));
  }
  return opened;
}

// The next header: kHeader, kEnd, or kNameNotConverted when libarchive could not convert its name
// (a warning for a zip's, a failure for an LHA archive's). Any other failure raises ArchiveError.
enum class Next { kHeader, kEnd, kNameNotConverted };
Next NextHeader(Reader& reader, archive_entry*& entry, UnmarkedNames unmarked) {
  const int result = archive_read_next_header(reader.get(), &entry);
  if (result == ARCHIVE_EOF) return Next::kEnd;
  ++reader.header;
  if (result == ARCHIVE_OK) return Next::kHeader;
  // Read as UTF-8, any complaint may be a name that is not: the archive is read again the other way,
  // which says what is really wrong with it.
  if (unmarked == UnmarkedNames::kUtf8) return Next::kNameNotConverted;
  if (result == ARCHIVE_WARN) return Next::kHeader;
  throw ArchiveError(Reason(reader.get()));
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

// A file's data, unpacked from its reader as it is read. Closed, it leaves its reader to the
// archive for the next opening to go on from, unless the data was damaged.
class ArchiveFile : public PackedFile {
 public:
  ArchiveFile(std::shared_ptr<Source> source, Reader reader, std::uint64_t size)
      : source_(std::move(source)), reader_(std::move(reader)), size_(size) {}
  ~ArchiveFile() override {
    if (!damaged_) source_->parked = std::move(reader_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  long long Read(std::span<std::uint8_t> buffer) override {
    std::size_t used = 0;
    while (used < buffer.size()) {
      const la_ssize_t got = archive_read_data(reader_.get(), buffer.data() + used, buffer.size() - used);
      if (got < 0) {
        damaged_ = true;
        return -1;
      }
      if (got == 0) break;
      used += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(used);
  }

 private:
  std::shared_ptr<Source> source_;
  Reader reader_;
  std::uint64_t size_;
  bool damaged_ = false;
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

// The files of the archive, its unmarked names read as said; nothing when, read as UTF-8, a name
// does not convert.
std::optional<std::vector<Archive::Entry>> ListFiles(Source& source, UnmarkedNames unmarked) {
  std::vector<Archive::Entry> entries;
  Reader reader = OpenReader(source, unmarked);
  archive_entry* header = nullptr;
  for (;;) {
    const Next next = NextHeader(reader, header, unmarked);
    if (next == Next::kEnd) break;
    std::optional<std::string> path = PathOf(header, unmarked);
    if (next == Next::kNameNotConverted || (unmarked == UnmarkedNames::kUtf8 && !path)) return std::nullopt;
    if (archive_entry_filetype(header) != AE_IFREG || !path) continue;
    std::optional<std::vector<std::string>> names = FileNames(*path);
    if (!names) continue;
    if (entries.size() == kMaxArchiveFiles) {
      throw TooManyFilesError("the archive holds more than " + std::to_string(kMaxArchiveFiles) + " files");
    }
    const std::uint64_t size =
        archive_entry_size_is_set(header) != 0 ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(header))) : 0;
    entries.push_back({std::move(*names), size, reader.header - 1, archive_entry_is_encrypted(header) != 0});
  }
  return entries;
}

// Reads the headers up to the entry's, the reader's next header being at most the entry's: false
// when the archive ends or fails before it.
bool WalkTo(Reader& reader, const Archive::Entry& entry, UnmarkedNames unmarked) {
  archive_entry* header = nullptr;
  while (reader.header <= entry.header) {
    if (NextHeader(reader, header, unmarked) != Next::kHeader) return false;
  }
  return true;
}

}  // namespace

Archive::Archive(std::shared_ptr<RandomAccessFile> file) : source_(std::make_shared<Source>(std::move(file))) {
  ArchiveNameReading reading;
  source_->listing = true;
  if (std::optional<std::vector<Entry>> utf8 = ListFiles(*source_, UnmarkedNames::kUtf8)) {
    entries_ = std::move(*utf8);
    unmarkedAsUtf8_ = true;
  } else {
    entries_ = std::move(*ListFiles(*source_, UnmarkedNames::kBytes));
  }
  source_->listing = false;
  for (const Entry& entry : entries_) files_.Add(entry.names);
}

Archive::~Archive() = default;

const Archive::Entry* Archive::Find(const std::vector<std::string>& names) const {
  const std::optional<std::size_t> file = files_.Find(names);
  return file ? &entries_[*file] : nullptr;
}

std::unique_ptr<PackedFile> Archive::Open(const Entry& entry) const {
  ArchiveNameReading reading;
  const UnmarkedNames unmarked = unmarkedAsUtf8_ ? UnmarkedNames::kUtf8 : UnmarkedNames::kBytes;
  // On from the reader of the file opened last when this one lies further on; a reader that fails
  // on the way is given up for one from the start.
  std::optional<Reader> reader;
  if (source_->parked && source_->parked->header <= entry.header) {
    reader = std::move(source_->parked);
    reader->stream->Unpacking(0);  // the walk reads headers, not the last file's data
    try {
      if (!WalkTo(*reader, entry, unmarked)) reader.reset();
    } catch (const ArchiveError&) {
      reader.reset();
    }
  }
  source_->parked.reset();
  if (!reader) {
    reader = OpenReader(*source_, unmarked);
    if (!WalkTo(*reader, entry, unmarked)) throw ArchiveError("the archive ended before one of its files");
  }
  reader->stream->Unpacking(entry.size);
  return std::make_unique<ArchiveFile>(source_, std::move(*reader), entry.size);
}

std::shared_ptr<const Archive> ReadArchive(const std::string& nativePath) {
  return std::make_shared<const Archive>(OpenRandomAccessFile(nativePath));
}

std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive> archive,
                                                  std::vector<std::string> folder) {
  return std::make_shared<const Folder>(std::move(archive), std::move(folder));
}

}  // namespace Host

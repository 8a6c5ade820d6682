// host/web/PageStory.cpp -- the story the web page hands the player, mounted as a packed folder: each
// file read a piece at a time from the page's story source (Module.story, web/page/player.js), wherever
// the page keeps the story: files chosen from disk, an archive read in the page's worker, a published
// story on its server. A call to the page suspends the program (ASYNCIFY) until the page answers, as
// its waits and boxes do; nothing of the story is copied into the program's file system.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/FileList.h"
#include "host/CodePage.h"
#include "host/Files.h"
#include "host/Paths.h"

// The page's side: each call answers from Module.story. A listing is each file's path followed by a
// NUL (UTF-8, below the story folder: "dat/海.bmp"), -1 when the page lists nothing, -2 when it
// cannot give it; open gives a handle, -1 for no such file, -2
// when the page cannot reach it; a read gives the bytes it wrote, fewer only at the end, -1 when it
// fails.
// clang-format off
EM_ASYNC_JS(int, PageStoryListBytes, (), { return await Module.story.listBytes(); });
EM_JS(void, PageStoryTakeList, (char* buffer), { HEAPU8.set(Module.story.takeList(), buffer); });
EM_ASYNC_JS(int, PageStoryOpen, (const char* path), { return await Module.story.open(UTF8ToString(path)); });
EM_JS(double, PageStorySize, (int handle), { return Module.story.size(handle); });
EM_ASYNC_JS(int, PageStoryRead, (int handle, std::uint8_t* buffer, int length), {
  const bytes = await Module.story.read(handle, length);
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
EM_JS(void, PageStoryClose, (int handle), { Module.story.close(handle); });
EM_JS(void, PageStoryReadAhead, (const char* paths, int length), {
  Module.story.readAhead(new TextDecoder().decode(HEAPU8.subarray(paths, paths + length)).split(String.fromCharCode(0)).filter(Boolean));
});
// clang-format on

namespace Host {
namespace {

// What the page answers to an open, besides a handle.
constexpr int kNoSuchFile = -1;
// A file is asked of the page in pieces of at least this size: each call crosses to the page and
// back (and, for an archive, to its worker), while the picture reader reads a row at a time...
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
// ...and of at most this size: the page and the archive reader hold a piece whole on the way.
constexpr std::size_t kLargestPieceBytes = std::size_t{4} << 20;

// A file of the page's story, read through a buffer of a piece.
class PageFile : public PackedFile {
 public:
  PageFile(int handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~PageFile() override { PageStoryClose(handle_); }
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  long long Read(std::span<std::uint8_t> buffer) override {
    std::size_t used = 0;
    while (used < buffer.size()) {
      if (next_ == piece_.size()) {
        if (ended_) break;
        // A large read goes straight into the caller's buffer; a small one through a piece.
        const std::span<std::uint8_t> rest = buffer.subspan(used);
        if (rest.size() >= kPieceBytes) {
          const long long got = ReadFromPage(rest);
          if (got < 0) return -1;
          used += static_cast<std::size_t>(got);
          continue;
        }
        piece_.resize(kPieceBytes);
        const long long got = ReadFromPage(piece_);
        if (got < 0) return -1;
        piece_.resize(static_cast<std::size_t>(got));
        next_ = 0;
        continue;
      }
      const std::size_t count = std::min(buffer.size() - used, piece_.size() - next_);
      std::memcpy(buffer.data() + used, piece_.data() + next_, count);
      next_ += count;
      used += count;
    }
    return static_cast<long long>(used);
  }

 private:
  // One read of the page into the buffer: its bytes, fewer at the end (then no more are asked), -1.
  long long ReadFromPage(std::span<std::uint8_t> buffer) {
    const int length = static_cast<int>(std::min(buffer.size(), kLargestPieceBytes));
    const int got = PageStoryRead(handle_, buffer.data(), length);
    if (got < 0) return -1;
    if (got < length) ended_ = true;
    return got;
  }

  int handle_;
  std::uint64_t size_;
  std::vector<std::uint8_t> piece_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

class PageStoryFolder : public PackedFolder {
 public:
  // The story's files as the page lists them; none when the page cannot list them (a published
  // folder: a server lists nothing), so that names are asked for as the script writes them.
  explicit PageStoryFolder(std::optional<std::vector<PageStoryFile>> files) : listed_(files.has_value()) {
    if (!files) return;
    for (PageStoryFile& file : *files) {
      names_.Add(std::move(file.names));
      paths_.push_back(std::move(file.path));
    }
  }

  bool HasFile(const std::string& path) const override {
    if (listed_) return Listed(path).has_value();
    const std::optional<std::string> name = Unlisted(path);
    if (!name) return false;
    const int handle = PageStoryOpen(name->c_str());
    if (handle < 0) return false;
    PageStoryClose(handle);
    return true;
  }

  std::unique_ptr<PackedFile> OpenFile(const std::string& path) const override {
    const std::optional<std::string> name = listed_ ? Listed(path) : Unlisted(path);
    if (!name) return nullptr;
    const int handle = PageStoryOpen(name->c_str());
    if (handle == kNoSuchFile) return nullptr;
    if (handle < 0) throw std::runtime_error("the page could not read " + *name);
    return std::make_unique<PageFile>(handle, static_cast<std::uint64_t>(PageStorySize(handle)));
  }

  void ReadAhead(const std::vector<std::string>& paths) const override {
    std::string names;
    for (const std::string& path : paths) {
      if (const std::optional<std::string> name = listed_ ? Listed(path) : Unlisted(path)) {
        names += *name;
        names += '\0';
      }
    }
    PageStoryReadAhead(names.data(), static_cast<int>(names.size()));
  }

 private:
  // The names of a relative program path; nothing for an absolute path or a folder.
  static std::optional<std::vector<std::string>> NamesOf(const std::string& path) {
    ProgramNames split = SplitProgramPath(path);
    if (split.absolute || split.folder || split.names.empty()) return std::nullopt;
    return std::move(split.names);
  }

  // The listed file a program path names, as the page names it.
  std::optional<std::string> Listed(const std::string& path) const {
    const std::optional<std::vector<std::string>> names = NamesOf(path);
    if (!names) return std::nullopt;
    const std::optional<std::size_t> file = names_.Find(*names);
    if (!file) return std::nullopt;
    return paths_[*file];
  }

  // The name of an unlisted file, as the script writes it, in UTF-8 (no code page 932 byte of a
  // name is "/").
  static std::optional<std::string> Unlisted(const std::string& path) {
    const std::optional<std::vector<std::string>> names = NamesOf(path);
    if (!names) return std::nullopt;
    std::string joined;
    for (const std::string& name : *names) joined += (joined.empty() ? "" : "/") + name;
    return Utf8FromCp932(joined);
  }

  bool listed_;
  FileList names_;                 // below the story folder
  std::vector<std::string> paths_;  // UTF-8, as the page names them, numbered as names_
};

}  // namespace

std::optional<std::vector<std::string>> ListPageStory() {
  const int length = PageStoryListBytes();
  if (length == -1) return std::nullopt;
  if (length < 0) throw std::runtime_error("the page could not list the story's files");
  std::string listing(static_cast<std::size_t>(length), '\0');
  PageStoryTakeList(listing.data());
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = std::min(listing.find('\0', at), listing.size());
    paths.emplace_back(listing.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}

void MountPageStory(std::optional<std::vector<PageStoryFile>> files) {
  MountFolder(std::make_shared<PageStoryFolder>(std::move(files)));
}

}  // namespace Host

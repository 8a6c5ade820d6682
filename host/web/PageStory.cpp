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
#include <string_view>
#include <map>
#include <vector>

#include "host/Archive.h"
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

// A name as compared ignoring the case of A to Z (double-byte characters as they are).
std::string Folded(std::string_view cp932) {
  std::string folded(cp932);
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t length = CharacterLength(folded, i);
    if (length == 1 && folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
    i += length;
  }
  return folded;
}

// The names of a relative program path joined with "/" (no code page 932 byte of a name is one);
// nothing for an absolute path or a folder.
std::optional<std::string> JoinedNames(const std::string& path) {
  const ProgramNames split = SplitProgramPath(path);
  if (split.absolute || split.folder || split.names.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& name : split.names) joined += (joined.empty() ? "" : "/") + name;
  return joined;
}

class PageStoryFolder : public PackedFolder {
 public:
  // The story's files as the page lists them; none when the page cannot list them (a published
  // folder: a server lists nothing), so that names are asked for as the script writes them.
  explicit PageStoryFolder(std::optional<std::vector<std::string>> paths) : listed_(paths.has_value()) {
    if (!paths) return;
    paths_ = std::move(*paths);
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      // A name code page 932 cannot hold is one the script cannot write.
      const std::string cp932 = Cp932(paths_[i]);
      if (Utf8FromCp932(cp932) != paths_[i]) continue;
      exact_.emplace(cp932, i);
      folded_[Folded(cp932)].push_back(i);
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
  // The listed file a program path names, as the page names it: exactly, else the one file that
  // matches it ignoring the case of A to Z.
  std::optional<std::string> Listed(const std::string& path) const {
    const std::optional<std::string> joined = JoinedNames(path);
    if (!joined) return std::nullopt;
    if (const auto exact = exact_.find(*joined); exact != exact_.end()) return paths_[exact->second];
    const auto folded = folded_.find(Folded(*joined));
    if (folded == folded_.end() || folded->second.size() != 1) return std::nullopt;
    return paths_[folded->second.front()];
  }

  // The name of an unlisted file, as the script writes it, in UTF-8.
  static std::optional<std::string> Unlisted(const std::string& path) {
    const std::optional<std::string> joined = JoinedNames(path);
    if (!joined) return std::nullopt;
    return Utf8FromCp932(*joined);
  }

  bool listed_;
  std::vector<std::string> paths_;  // UTF-8, as the page names them
  std::map<std::string, std::size_t> exact_;               // by the path in code page 932
  std::map<std::string, std::vector<std::size_t>> folded_;  // by the path ignoring case
};

}  // namespace

std::string MountPageStory() {
  const int length = PageStoryListBytes();
  if (length == -1) {
    MountFolder(std::make_shared<PageStoryFolder>(std::nullopt));
    return "";
  }
  if (length < 0) return "unreadable";
  std::string listing(static_cast<std::size_t>(length), '\0');
  PageStoryTakeList(listing.data());
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = std::min(listing.find('\0', at), listing.size());
    paths.emplace_back(listing.substr(at, end - at));
    at = end + 1;
  }
  if (paths.size() > kMaxArchiveFiles) return "tooManyFiles";
  MountFolder(std::make_shared<PageStoryFolder>(std::move(paths)));
  return "";
}

}  // namespace Host

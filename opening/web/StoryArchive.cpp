// opening/web/StoryArchive.cpp -- the web page's archive reader, a program of its own
// (vestrel-archive.js and .wasm) that the page fetches only when a story comes as an archive and runs
// in a worker (web/page/archive-worker.js) for as long as the story plays. It reads the archive where
// the page keeps it (a file chosen from disk, a download kept as a Blob, a published archive on its
// server): each read asks the worker's JavaScript synchronously (Module.readAt). It lists the archive
// with the desktop player's own code (host/libarchive's listing and names, UnitOpen's story folder,
// its dat/ files and the password check), then gives the page the story's files by path and size,
// and a file's bytes a piece at a time as the page asks for them.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/Archive.h"
#include "host/CodePage.h"
#include "host/Files.h"
#include "opening/UnitOpen.h"

// The worker's read of the archive: up to `length` bytes at `offset`, fewer only at its end; -1 when
// it cannot be read.
// clang-format off
EM_JS(int, ReadArchiveAt, (double offset, std::uint8_t* buffer, int length), {
  const bytes = Module.readAt(offset, length);
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
// clang-format on

namespace {

// The files the page may hold open at once: the one the player reads and one read ahead, with room
// to spare; more would be a fault of the page that must not cost memory without bound.
constexpr std::size_t kMaxOpenFiles = 8;

struct OpenFile {
  std::unique_ptr<Host::PackedFile> data;
  std::string path;
};

std::shared_ptr<const Host::Archive> archive;
std::vector<const Host::Archive::Entry*> storyFiles;
std::vector<std::string> storyPaths;
std::map<int, OpenFile> openFiles;
int nextHandle = 0;
// Why the last call failed: a reason the page words ("damaged", "tooManyFiles", "noStory",
// "severalStories", "encrypted", "unreadable"), a line feed, and what the reader is told besides
// (UTF-8).
std::string failure;

int Fail(const std::string& reason, const std::string& detail = "") {
  failure = reason + "\n" + detail;
  return -1;
}

// The archive where the page keeps it, read through the worker (Module.readAt) at any offset.
class PageArchiveFile : public Host::RandomAccessFile {
 public:
  explicit PageArchiveFile(std::uint64_t size) : size_(size) {}

  std::uint64_t Size() const override { return size_; }

  long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= size_) return 0;
    const auto length = static_cast<int>(std::min<std::uint64_t>({buffer.size(), size_ - offset, std::uint64_t{1} << 30}));
    return ReadArchiveAt(static_cast<double>(offset), buffer.data(), length);
  }

 private:
  std::uint64_t size_;
};

}  // namespace

extern "C" {

// Lists the archive of `size` bytes that the worker reads (Module.readAt) and finds its story.
// Returns how many files its dat/ folder holds, or -1 (VestrelFailure says why).
EMSCRIPTEN_KEEPALIVE int VestrelOpenArchive(double size) {
  archive.reset();
  storyFiles.clear();
  storyPaths.clear();
  openFiles.clear();
  try {
    archive = std::make_shared<const Host::Archive>(std::make_shared<PageArchiveFile>(static_cast<std::uint64_t>(size)));
  } catch (const Host::TooManyFilesError& error) {
    return Fail("tooManyFiles", error.what());
  } catch (const std::exception& error) {
    return Fail("damaged", error.what());
  }
  const std::set<std::vector<std::string>> folders = UnitOpen::StoryFoldersIn(archive->Files());
  if (folders.empty()) return Fail("noStory");
  if (folders.size() > 1) {
    std::string names;
    for (const std::vector<std::string>& folder : folders) {
      names += (names.empty() ? "" : ", ") + Host::Utf8FromCp932(folder[0]);
    }
    return Fail("severalStories", names);
  }
  const std::vector<std::string>& storyFolder = *folders.begin();
  for (const std::size_t file : UnitOpen::StoryFilesIn(archive->Files(), storyFolder)) {
    storyFiles.push_back(&archive->Entries()[file]);
    storyPaths.push_back(UnitOpen::PathBelow(storyFiles.back()->names, storyFolder));
    if (storyFiles.back()->encrypted) return Fail("encrypted", storyPaths.back());
  }
  return static_cast<int>(storyFiles.size());
}

EMSCRIPTEN_KEEPALIVE const char* VestrelFailure() { return failure.c_str(); }

// The path below the story folder ("dat/海.bmp") and the declared size of the story's file `index`.
EMSCRIPTEN_KEEPALIVE const char* VestrelStoryFilePath(int index) { return storyPaths.at(static_cast<std::size_t>(index)).c_str(); }
EMSCRIPTEN_KEEPALIVE double VestrelStoryFileSize(int index) {
  return static_cast<double>(storyFiles.at(static_cast<std::size_t>(index))->size);
}

// Opens the story's file `index` for reading from its start: a handle, or -1 (VestrelFailure).
EMSCRIPTEN_KEEPALIVE int VestrelOpenStoryFile(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= storyFiles.size()) return Fail("unreadable", "no such file");
  if (openFiles.size() >= kMaxOpenFiles) return Fail("unreadable", "too many files open");
  const std::string& path = storyPaths[static_cast<std::size_t>(index)];
  try {
    openFiles[nextHandle] = OpenFile{archive->Open(*storyFiles[static_cast<std::size_t>(index)]), path};
  } catch (const std::exception& error) {
    return Fail("damaged", path + ": " + error.what());
  }
  return nextHandle++;
}

// Reads on in an open file: up to `length` bytes into `out`, fewer only at its end; -1 when its data
// is damaged (VestrelFailure).
EMSCRIPTEN_KEEPALIVE int VestrelReadStoryFile(int handle, std::uint8_t* out, int length) {
  const auto file = openFiles.find(handle);
  if (file == openFiles.end() || length < 0) return Fail("unreadable", "no such file open");
  try {
    const long long got = file->second.data->Read(std::span(out, static_cast<std::size_t>(length)));
    if (got < 0) return Fail("damaged", file->second.path);
    return static_cast<int>(got);
  } catch (const std::exception& error) {
    return Fail("damaged", file->second.path + ": " + error.what());
  }
}

EMSCRIPTEN_KEEPALIVE void VestrelCloseStoryFile(int handle) { openFiles.erase(handle); }

}  // extern "C"

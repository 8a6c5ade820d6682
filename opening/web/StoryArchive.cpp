// opening/web/StoryArchive.cpp -- the web page's archive reader, a program of its own
// (vestrel-archive.js and .wasm) that the page fetches only when a story comes as an archive and runs
// in a worker (web/page/archive-worker.js). It reads the archive with the desktop player's own code:
// host/libarchive's listing and names, UnitOpen's story folder, its dat/ files and the password
// check; the page gets the story's files by path and size, then each one's bytes.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/Archive.h"
#include "host/CodePage.h"
#include "opening/UnitOpen.h"

namespace {

std::string bytesToRead;  // the archive's bytes, written by the page, until they are listed
std::shared_ptr<const Host::Archive> archive;
std::vector<const Host::Archive::Entry*> storyFiles;
std::vector<std::string> storyPaths;
// Why the last call failed: a reason the page words ("damaged", "tooManyFiles", "noStory",
// "severalStories", "encrypted", "larger", "smaller"), a line feed, and what the reader is told
// besides (UTF-8).
std::string failure;

int Fail(const std::string& reason, const std::string& detail = "") {
  failure = reason + "\n" + detail;
  return -1;
}

}  // namespace

extern "C" {

// Room for an archive of `size` bytes, for the page to write into before VestrelListStory; nullptr
// when there is no memory for it.
EMSCRIPTEN_KEEPALIVE char* VestrelArchiveBuffer(std::size_t size) {
  archive.reset();
  storyFiles.clear();
  storyPaths.clear();
  try {
    bytesToRead.assign(size, '\0');
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return bytesToRead.data();
}

// Lists the archive written into VestrelArchiveBuffer and finds its story. Returns how many files
// its dat/ folder holds, or -1 (VestrelFailure says why).
EMSCRIPTEN_KEEPALIVE int VestrelListStory() {
  try {
    archive = std::make_shared<const Host::Archive>(Host::MemoryFile(std::move(bytesToRead)));
  } catch (const Host::TooManyFilesError& error) {
    return Fail("tooManyFiles", error.what());
  } catch (const std::exception& error) {
    return Fail("damaged", error.what());
  }
  const std::set<std::vector<std::string>> folders = UnitOpen::StoryFoldersIn(*archive);
  if (folders.empty()) return Fail("noStory");
  if (folders.size() > 1) {
    std::string names;
    for (const std::vector<std::string>& folder : folders) {
      names += (names.empty() ? "" : ", ") + Host::Utf8FromCp932(folder[0]);
    }
    return Fail("severalStories", names);
  }
  const std::vector<std::string>& storyFolder = *folders.begin();
  storyFiles = UnitOpen::StoryFilesIn(*archive, storyFolder);
  for (const Host::Archive::Entry* file : storyFiles) {
    storyPaths.push_back(UnitOpen::PathBelow(*file, storyFolder));
    if (file->encrypted) return Fail("encrypted", storyPaths.back());
  }
  return static_cast<int>(storyFiles.size());
}

EMSCRIPTEN_KEEPALIVE const char* VestrelFailure() { return failure.c_str(); }

// The path below the story folder ("dat/海.bmp") and the declared size of the story's file `index`.
EMSCRIPTEN_KEEPALIVE const char* VestrelStoryFilePath(int index) { return storyPaths.at(static_cast<std::size_t>(index)).c_str(); }
EMSCRIPTEN_KEEPALIVE double VestrelStoryFileSize(int index) {
  return static_cast<double>(storyFiles.at(static_cast<std::size_t>(index))->size);
}

// Unpacks the story's file `index` into the `size` bytes at `out` (its declared size): 0 when it
// holds exactly that many, else -1 (VestrelFailure: "larger", "smaller" or "damaged").
EMSCRIPTEN_KEEPALIVE int VestrelUnpackStoryFile(int index, std::uint8_t* out, std::size_t size) {
  try {
    const std::string& path = storyPaths.at(static_cast<std::size_t>(index));
    std::unique_ptr<Host::PackedFile> file = archive->Open(*storyFiles.at(static_cast<std::size_t>(index)));
    const long long got = file->Read(std::span(out, size));
    if (got < 0) return Fail("damaged", path);
    if (static_cast<std::size_t>(got) < size) return Fail("smaller", path);
    std::uint8_t more = 0;
    if (file->Read(std::span(&more, 1)) != 0) return Fail("larger", path);
    return 0;
  } catch (const std::exception& error) {
    return Fail("damaged", error.what());
  }
}

}  // extern "C"

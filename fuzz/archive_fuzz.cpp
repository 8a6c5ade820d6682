// fuzz/archive_fuzz.cpp -- a story archive's bytes: listed (its names read as UTF-8 or code page 932 by
// the rule of host/libarchive/Archive.cpp), its story folder looked for, each file read as the player
// reads one (bounded, as the text and picture readers bound what they read).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/Archive.h"
#include "opening/UnitOpen.h"

namespace {

// Files read of one archive, and bytes read of each: enough to pass every header and some data.
constexpr std::size_t kMaxFilesRead = 32;
constexpr std::size_t kMaxBytesRead = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<Host::Archive> archive;
  try {
    archive = std::make_unique<Host::Archive>(Host::MemoryFile(std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const Host::ArchiveError&) {
    return 0;
  }
  try {
    const std::vector<std::string> folder = UnitOpen::StoryFolderIn(archive->Files(), "fuzz");
    for (const std::size_t file : UnitOpen::StoryFilesIn(archive->Files(), folder)) {
      UnitOpen::PathBelow(archive->Files().Names(file), folder);
    }
  } catch (const UnitOpen::StoryOpenError&) {
  }
  std::size_t files = 0;
  for (const Host::Archive::Entry& entry : archive->Entries()) {
    if (++files > kMaxFilesRead) break;
    // Every listed file has names, none of them empty, ".." or hidden.
    if (entry.names.empty()) std::abort();
    for (const std::string& name : entry.names) {
      if (name.empty() || name == ".." || name[0] == '.') std::abort();
    }
    if (archive->Find(entry.names) == nullptr) std::abort();
    try {
      std::unique_ptr<Host::PackedFile> file = archive->Open(entry);
      std::array<std::uint8_t, 1 << 14> chunk;
      for (std::size_t read = 0; read < kMaxBytesRead;) {
        const long long got = file->Read(chunk);
        if (got < 0 || static_cast<std::size_t>(got) > chunk.size()) break;
        if (static_cast<std::size_t>(got) < chunk.size()) break;
        read += static_cast<std::size_t>(got);
      }
    } catch (const Host::ArchiveError&) {
    }
  }
  return 0;
}

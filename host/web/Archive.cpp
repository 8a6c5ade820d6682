// host/web/Archive.cpp -- no archives in the browser's player: the page's archive reader (opening/web, a
// module of its own with host/libarchive) gives the player the story's files in a folder, so the
// player never opens an archive there.
#include "host/Archive.h"

namespace Host {
namespace {

constexpr const char* kNoArchives = "the page's archive reader unpacks archives";

}  // namespace

Archive::Archive(std::shared_ptr<RandomAccessFile>) { throw ArchiveError(kNoArchives); }

Archive::~Archive() = default;

const Archive::Entry* Archive::Find(const std::vector<std::string>&) const { return nullptr; }

std::unique_ptr<PackedFile> Archive::Open(const Entry&) const { throw ArchiveError(kNoArchives); }

std::shared_ptr<const Archive> ReadArchive(const std::string&) { throw ArchiveError(kNoArchives); }

std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive>, std::vector<std::string>) {
  throw ArchiveError(kNoArchives);
}

}  // namespace Host

// host/web/Archive.cpp -- no archives in the browser build: the page unpacks a story's zip itself and
// gives the player a folder, so the player never opens an archive there.
#include "host/Archive.h"

namespace Host {
namespace {

constexpr const char* kNoArchives = "the page unpacks archives itself";

}  // namespace

Archive::Archive(std::string bytes) : bytes_(std::move(bytes)) { throw ArchiveError(kNoArchives); }

Archive::~Archive() = default;

const Archive::Entry* Archive::Find(const std::vector<std::string>&) const { return nullptr; }

std::unique_ptr<PackedFile> Archive::Open(const Entry&) const { throw ArchiveError(kNoArchives); }

std::shared_ptr<const Archive> ReadArchive(const std::string&) { throw ArchiveError(kNoArchives); }

std::shared_ptr<const PackedFolder> ArchiveFolder(std::shared_ptr<const Archive>, std::vector<std::string>) {
  throw ArchiveError(kNoArchives);
}

}  // namespace Host

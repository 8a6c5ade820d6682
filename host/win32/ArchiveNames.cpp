// host/win32/ArchiveNames.cpp -- archive names on Windows: libarchive converts them through UTF-16
// whatever the locale, and they become UTF-8 as every wide text of the platform does.
#include "host/libarchive/ArchiveNames.h"

#include "host/win32/WideText.h"

namespace Host {

ArchiveNameReading::ArchiveNameReading() {}

ArchiveNameReading::~ArchiveNameReading() {}

std::string Utf8FromArchiveName(std::wstring_view name) { return Utf8FromWide(name); }

}  // namespace Host

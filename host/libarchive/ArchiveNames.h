// host/libarchive/ArchiveNames.h -- what each platform that reads archives through libarchive says of
// names: how the thread converts text while names are read, and a name's wide characters as UTF-8.
// host/libarchive/Archive.cpp uses it; posix/ (which the web compiles too) and win32/ answer it.
#pragma once

#include <string>
#include <string_view>

namespace Host {

// While one lives, libarchive's conversions on the calling thread can hold every character: on
// POSIX systems they follow the locale, often the C one (ASCII), so a UTF-8 one is set for the
// thread; Windows converts through UTF-16 and needs nothing.
class ArchiveNameReading {
 public:
  ArchiveNameReading();
  ~ArchiveNameReading();
  ArchiveNameReading(const ArchiveNameReading&) = delete;
  ArchiveNameReading& operator=(const ArchiveNameReading&) = delete;

 private:
  void* previous_ = nullptr;  // the platform's own state, given back at the end
};

// A name as libarchive gives it in wide characters (UTF-32 on POSIX systems, UTF-16 on Windows),
// as UTF-8; what is no character becomes U+FFFD.
std::string Utf8FromArchiveName(std::wstring_view name);

}  // namespace Host

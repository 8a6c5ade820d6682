// host/posix/ArchiveNames.cpp -- archive names on POSIX systems (and the web): a UTF-8 locale for the
// reading thread, wide characters as UTF-32.
#include "host/libarchive/ArchiveNames.h"

#include <locale.h>

#include "host/CodePage.h"

namespace Host {
namespace {

locale_t Utf8Locale() {
  static const locale_t utf8 = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return locale;
    }
    return static_cast<locale_t>(0);
  }();
  return utf8;
}

}  // namespace

ArchiveNameReading::ArchiveNameReading() {
  if (Utf8Locale() != static_cast<locale_t>(0)) previous_ = static_cast<void*>(uselocale(Utf8Locale()));
}

ArchiveNameReading::~ArchiveNameReading() {
  if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}

std::string Utf8FromArchiveName(std::wstring_view name) {
  std::string utf8;
  for (const wchar_t unit : name) {
    const auto point = static_cast<char32_t>(unit);
    AppendUtf8(utf8, point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ? U'\uFFFD' : point);
  }
  return utf8;
}

}  // namespace Host

// host/web/CodePage.cpp -- code page 932 conversions from tables made from glibc's iconv, with the
// same handling of invalid bytes as the iconv-based conversion of the desktop build, so that text
// (and so every frame with text) comes out the same.
#include "host/CodePage.h"

#include "host/web/Cp932Table.h"

namespace Host {

std::string Cp932(std::string_view utf8) { return Cp932Table::FromUtf8(utf8); }

std::u32string CodePointsFromCp932(std::string_view cp932) { return Cp932Table::CodePoints(cp932); }

}  // namespace Host

// host/CodePage.h -- conversions between code page 932 and Unicode, done only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace Host {

// Converts UTF-8 text (fixed messages written in the source) to code page 932.
// Characters code page 932 cannot hold become "?".
std::string Cp932(std::string_view utf8);

// Converts code page 932 bytes to UTF-8; invalid sequences become U+FFFD, never an error.
std::string Utf8FromCp932(std::string_view cp932);

// Converts code page 932 bytes to Unicode code points; invalid sequences become U+FFFD.
std::u32string CodePointsFromCp932(std::string_view cp932);

// True for a code page 932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace Host

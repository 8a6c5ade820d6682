// host/web/CodePage.cpp -- code page 932 conversions from tables made from glibc's iconv, with the
// same handling of invalid bytes as the iconv-based conversion of the desktop build, so that text
// (and so every frame with text) comes out the same.
#include "host/CodePage.h"

#include "host/web/Cp932Table.h"

namespace Host {

std::string Cp932(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8.substr(i));
    const long codePoint = DecodeUtf8(utf8.substr(i), length);
    const int bytes = codePoint < 0 ? -1 : Cp932Table::Encode(static_cast<char32_t>(codePoint));
    if (bytes < 0) {
      out.push_back('?');
    } else {
      if (bytes > 0xFF) out.push_back(static_cast<char>(bytes >> 8));
      out.push_back(static_cast<char>(bytes & 0xFF));
    }
    i += length;
  }
  return out;
}

std::u32string CodePointsFromCp932(std::string_view cp932) {
  std::u32string result;
  result.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size();) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    const std::size_t length = CharacterLength(cp932, i);
    // A lead byte with a trail that does not form a character is replaced as a pair, a lead byte
    // that ends the text on its own.
    const char16_t codePoint =
        length == 2 ? Cp932Table::DecodePair(byte, static_cast<unsigned char>(cp932[i + 1]))
                    : IsLeadByte(byte) ? Cp932Table::kNoCharacter : Cp932Table::DecodeSingle(byte);
    i += length;
    result.push_back(codePoint == Cp932Table::kNoCharacter ? U'\uFFFD' : codePoint);
  }
  return result;
}

}  // namespace Host

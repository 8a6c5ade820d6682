// host/web/Cp932Table.cpp -- look-ups in the code page 932 tables written by tools/cp932_table.
#include "host/web/Cp932Table.h"

#include <algorithm>
#include <iterator>

#include "host/CodePage.h"

namespace Cp932Table {
namespace {

struct Encoding {
  char16_t codePoint;
  std::uint16_t bytes;
};

#include "host/web/Cp932Data.inc"

}  // namespace

char16_t DecodeSingle(unsigned char byte) { return kSingleBytes[byte]; }

char16_t DecodePair(unsigned char lead, unsigned char trail) {
  if (!Host::IsLeadByte(lead) || trail < kFirstTrail || trail > kLastTrail) return kNoCharacter;
  return kDoubleBytes[Host::LeadByteIndex(lead) * kTrailCount + (trail - kFirstTrail)];
}

int Encode(char32_t codePoint) {
  if (codePoint >= kNoCharacter) return -1;
  const auto found = std::lower_bound(std::begin(kEncodings), std::end(kEncodings), codePoint,
                                      [](const Encoding& entry, char32_t value) { return entry.codePoint < value; });
  return found != std::end(kEncodings) && found->codePoint == codePoint ? found->bytes : -1;
}

std::u32string CodePoints(std::string_view cp932) {
  std::u32string result;
  result.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size();) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    const std::size_t length = Host::CharacterLength(cp932, i);
    // A lead byte with a trail that does not form a character is replaced as a pair, a lead byte
    // that ends the text on its own.
    const char16_t codePoint = length == 2 ? DecodePair(byte, static_cast<unsigned char>(cp932[i + 1]))
                               : Host::IsLeadByte(byte) ? kNoCharacter
                                                        : DecodeSingle(byte);
    i += length;
    result.push_back(codePoint == kNoCharacter ? U'\uFFFD' : codePoint);
  }
  return result;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Host::Utf8CharacterLength(utf8.substr(i));
    const long codePoint = Host::DecodeUtf8(utf8.substr(i), length);
    const int bytes = codePoint < 0 ? -1 : Encode(static_cast<char32_t>(codePoint));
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

}  // namespace Cp932Table

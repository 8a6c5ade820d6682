// fuzz/cp932_fuzz.cpp -- code page 932 conversions over whole strings: the web build's tables
// against the desktop's iconv, both ways, and what the rest of the program takes for granted of
// them (one code point per character of the byte walk, UTF-8 that decodes back); the text made
// visible and the text shortened in its middle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/CodePage.h"
#include "host/web/Cp932Table.h"

namespace {

// The code points of UTF-8 text; aborts on anything that is not UTF-8.
std::u32string DecodeStrictly(std::string_view utf8) {
  std::u32string codePoints;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Host::Utf8CharacterLength(utf8.substr(i));
    const long codePoint = Host::DecodeUtf8(utf8.substr(i), length);
    if (codePoint < 0) std::abort();
    codePoints.push_back(static_cast<char32_t>(codePoint));
    i += length;
  }
  return codePoints;
}

std::size_t Characters(std::string_view cp932) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < cp932.size(); i += Host::CharacterLength(cp932, i)) ++count;
  return count;
}

void CheckVisible(std::string_view utf8, bool keepLineFeeds) {
  for (const char32_t c : DecodeStrictly(Host::VisibleText(utf8, keepLineFeeds))) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control && !(keepLineFeeds && c == '\n')) std::abort();
  }
}

// Shortened text fits, and is the start and the end of the text, each cut between two
// characters, around the ellipsis.
void CheckShortened(std::string_view cp932, std::size_t maxBytes) {
  const std::string shortened = Host::ShortenedInMiddle(cp932, maxBytes);
  if (cp932.size() <= maxBytes) {
    if (shortened != cp932) std::abort();
    return;
  }
  constexpr std::string_view kEllipsis = "\x81\x63";
  if (shortened.size() > maxBytes) std::abort();
  if (maxBytes < kEllipsis.size()) return;
  // The text's first bytes up to a boundary of the character walk, the ellipsis, its last bytes
  // from one; the text itself may hold the ellipsis's bytes too, so any place of them will do.
  const auto boundary = [&](std::size_t offset) {
    std::size_t i = 0;
    while (i < offset) i += Host::CharacterLength(cp932, i);
    return i == offset;
  };
  for (std::size_t at = shortened.find(kEllipsis); at != std::string::npos; at = shortened.find(kEllipsis, at + 1)) {
    const std::string_view head = std::string_view(shortened).substr(0, at);
    const std::string_view tail = std::string_view(shortened).substr(at + kEllipsis.size());
    if (cp932.substr(0, head.size()) == head && cp932.substr(cp932.size() - tail.size()) == tail &&
        boundary(head.size()) && boundary(cp932.size() - tail.size())) {
      return;
    }
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Code page 932 to Unicode: the tables give what iconv gives, a code point for each character.
  const std::u32string codePoints = Host::CodePointsFromCp932(bytes);
  if (Cp932Table::CodePoints(bytes) != codePoints) std::abort();
  if (codePoints.size() != Characters(bytes)) std::abort();
  if (DecodeStrictly(Host::Utf8FromCp932(bytes)) != codePoints) std::abort();

  // The bytes taken as UTF-8, to code page 932: the tables give what iconv gives.
  if (Cp932Table::FromUtf8(bytes) != Host::Cp932(bytes)) std::abort();

  CheckVisible(bytes, false);
  CheckVisible(bytes, true);
  CheckVisible(Host::Utf8FromCp932(bytes), true);
  CheckShortened(bytes, size == 0 ? 0 : data[0] % 64);
  CheckShortened(bytes, size / 2 + 1);
  return 0;
}

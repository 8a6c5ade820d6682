// tests/support/DistinctKanji.h -- long code page 932 text in which no character comes twice, for
// tests and benchmarks of text far longer than a picture shows.
#pragma once

#include <cstddef>
#include <string>

#include "host/CodePage.h"

namespace Testing {

// count kanji of code page 932 in code point order, after the first `skip` of them, each once.
inline std::string DistinctKanji(std::size_t count, std::size_t skip = 0) {
  std::string text;
  std::size_t seen = 0;
  for (char32_t codePoint = 0x4E00; codePoint <= 0x9FFF && seen < skip + count; ++codePoint) {
    const char utf8[4] = {static_cast<char>(0xE0 | codePoint >> 12), static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)),
                          static_cast<char>(0x80 | (codePoint & 0x3F)), 0};
    const std::string kanji = Host::Cp932(utf8);
    if (kanji == "?") continue;  // not in code page 932
    if (seen++ >= skip) text += kanji;
  }
  return text;
}

}  // namespace Testing

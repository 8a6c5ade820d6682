// host/CodePage.cpp -- what every platform shares of code page 932: letter case, and UTF-8 on top of
// the platform's code point conversion.
#include "host/CodePage.h"

namespace Host {

std::size_t Utf8CharacterLength(std::string_view text) {
  // The lead byte announces the length: 0xF0 and up gives 4, 0xE0 gives 3, 0xC0 gives 2, anything
  // else gives 1, including a stray continuation byte.
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut short by the end of the text counts as one byte.
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Folding changes no byte count, so strings of different sizes can never match.
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  for (std::size_t i = 0; i < a.size();) {
    // Boundaries come from a alone; b is compared at the same offsets, and a double-byte character
    // must match both bytes exactly.
    const std::size_t length = CharacterLength(a, i);
    if (length == 2 ? a.substr(i, 2) != b.substr(i, 2) : lower(a[i]) != lower(b[i])) return false;
    i += length;
  }
  return true;
}

std::string FoldedCase(std::string_view text) {
  std::string folded(text);
  // Stepping by characters skips trail bytes, so 0x41 after a lead byte stays as it is; folding a
  // letter never turns it into a lead byte, so the step taken after the change is still right.
  for (std::size_t i = 0; i < folded.size(); i += CharacterLength(folded, i)) {
    if (folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = static_cast<char>(folded[i] + ('a' - 'A'));
  }
  return folded;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // 0x3042 gives 0xE3, then (0x3042 >> 6) & 0x3F = 0x01 as 0x81, then 0x02 as 0x82.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

long DecodeUtf8(std::string_view text, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // A single byte of 0x80 or more is a stray continuation byte or a lead byte with nothing after
  // it.
  if (length == 1) return byte(0) < 0x80 ? byte(0) : -1;
  if (length == 4 && byte(0) >= 0xF8) return -1;
  // The lead byte keeps 0x7F >> length of its bits: 5 bits for 2 bytes, 4 for 3, 3 for 4.
  long codePoint = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (byte(i) & 0x3F);
  constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // An overlong form fails here: C0 80 decodes to 0, below the smallest 2-byte value 0x80.
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) return -1;
  return codePoint;
}

std::string ShortenedInMiddle(std::string_view cp932, std::size_t maxBytes) {
  if (cp932.size() <= maxBytes) return std::string(cp932);
  static constexpr std::string_view kEllipsis = "\x81\x63";  // "…"
  // Limits below the ellipsis's two bytes leave room for nothing at all.
  if (maxBytes < kEllipsis.size()) return std::string();
  // maxBytes 9 leaves 7 bytes: 3 go to the head and 4 to the tail; a double-byte character
  // straddling either cut is dropped whole, so the result may be shorter than maxBytes.
  const std::size_t headBytes = (maxBytes - kEllipsis.size()) / 2;
  const std::size_t tailBytes = maxBytes - kEllipsis.size() - headBytes;
  // The head ends at the last character boundary within its bytes, the tail starts at the first
  // boundary that leaves no more than its bytes; only a walk from the start knows the boundaries.
  std::size_t headEnd = 0;
  std::size_t tailStart = cp932.size();
  for (std::size_t i = 0; i < cp932.size();) {
    // headEnd ends on the last boundary at or before headBytes.
    if (i <= headBytes) headEnd = i;
    if (cp932.size() - i <= tailBytes) {
      tailStart = i;
      break;
    }
    i += CharacterLength(cp932, i);
  }
  std::string shortened(cp932.substr(0, headEnd));
  shortened += kEllipsis;
  shortened += cp932.substr(tailStart);
  return shortened;
}

std::string VisibleText(std::string_view utf8, bool keepLineFeeds) {
  constexpr char32_t kControlPictures = 0x2400;
  constexpr char32_t kDeletePicture = 0x2421;
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8.substr(i));
    const long codePoint = DecodeUtf8(utf8.substr(i), length);
    // Invalid bytes are replaced one Utf8CharacterLength step at a time, so a bad multi-byte
    // sequence becomes one U+FFFD.
    if (codePoint < 0 || (codePoint >= 0x80 && codePoint < 0xA0)) {
      AppendUtf8(out, kReplacement);
    } else if (codePoint == '\n' && keepLineFeeds) {
      out += '\n';
    } else if (codePoint < 0x20) {
      // C0 controls map one to one into the Control Pictures block: ESC 0x1B becomes U+241B.
      AppendUtf8(out, kControlPictures + static_cast<char32_t>(codePoint));
    } else if (codePoint == 0x7F) {
      AppendUtf8(out, kDeletePicture);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string SpeakableText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8.substr(i));
    const long codePoint = DecodeUtf8(utf8.substr(i), length);
    // Invalid bytes decode to -1 and so count as controls here.
    const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
    if (!control) {
      out.append(utf8.substr(i, length));
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
    i += length;
  }
  // An empty result, or one made only of spaces, comes back empty.
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string Utf8FromCp932(std::string_view cp932) {
  std::string out;
  for (char32_t c : CodePointsFromCp932(cp932)) AppendUtf8(out, c);
  return out;
}

}  // namespace Host

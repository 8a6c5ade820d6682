// host/CodePage.h -- conversions between code page 932 and Unicode, done only at the edges.
#pragma once

#include <cstddef>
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

// Code page 932's lead bytes, the first bytes of its double-byte characters, lie in two ranges.
constexpr unsigned char kFirstLeadBytes[2] = {0x81, 0xE0};
constexpr unsigned char kLastLeadBytes[2] = {0x9F, 0xFC};
constexpr int kLeadByteCount = (kLastLeadBytes[0] - kFirstLeadBytes[0] + 1) + (kLastLeadBytes[1] - kFirstLeadBytes[1] + 1);

// True for a code page 932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= kFirstLeadBytes[0] && byte <= kLastLeadBytes[0]) ||
         (byte >= kFirstLeadBytes[1] && byte <= kLastLeadBytes[1]);
}
// The place of a lead byte among all of them, 0 to kLeadByteCount - 1.
constexpr int LeadByteIndex(unsigned char lead) {
  return lead <= kLastLeadBytes[0] ? lead - kFirstLeadBytes[0]
                                   : lead - kFirstLeadBytes[1] + (kLastLeadBytes[0] - kFirstLeadBytes[0] + 1);
}

// The full-width space (U+3000), a blank wherever the script and a box look for blanks.
constexpr std::string_view kFullWidthSpace = "\x81\x40";

// The character walk through code page 932 text: the length in bytes of the character that
// starts at offset i (i < text.size()), 2 for a lead byte with a byte after it, else 1. Stepping
// from the start of a string with it tells single bytes, lead bytes and trail bytes apart, so a
// trail byte that looks like "\", "@" or a letter is never taken for one.
constexpr std::size_t CharacterLength(std::string_view text, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Calls visit(chunk) for the text cut into pieces of about chunkBytes bytes, each ending between
// two characters, in order, while visit returns true: so a long string is converted only as far
// as it is used.
template <typename Visit>
void VisitCharacterChunks(std::string_view text, std::size_t chunkBytes, Visit visit) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    while (end < text.size() && end - start < chunkBytes) end += CharacterLength(text, end);
    if (!visit(text.substr(start, end - start))) return;
    start = end;
  }
}

// Length in bytes of the UTF-8 character at the start of text (not empty): the length its first
// byte announces when that many continuation bytes follow, else 1, so a stray byte never swallows
// the characters after it.
std::size_t Utf8CharacterLength(std::string_view text);

// UTF-8 itself: a code point appended as its bytes (one to four), and the code point of the
// `length` bytes at the start of text (as Utf8CharacterLength measures them), or -1 when they are no
// valid encoding (overlong, a surrogate, past U+10FFFF), which conversions refuse as iconv does.
void AppendUtf8(std::string& out, char32_t codePoint);
long DecodeUtf8(std::string_view text, std::size_t length);

// Code page 932 text shortened to at most maxBytes bytes by giving up its middle for "…" (two
// bytes), whole characters kept at its start and end; text that fits comes back as it is. In this
// code page a character's bytes are also its width on a screen (a double-byte character is a wide
// one), so the bytes bound the columns too.
std::string ShortenedInMiddle(std::string_view cp932, std::size_t maxBytes);

// UTF-8 text made safe to show to a person, in a terminal, a box or a page: control characters,
// which a terminal would take as commands and a box or a C string would cut the text at, become
// visible symbols: U+2400 + c for the C0 controls (␀ for NUL, ␛ for ESC), ␡ for DEL, and U+FFFD for
// the C1 controls U+0080 to U+009F, as for bytes that are not UTF-8. Line feeds stay line feeds
// when keepLineFeeds says so.
std::string VisibleText(std::string_view utf8, bool keepLineFeeds);

// UTF-8 text made fit for a speech service, which would say a control character or take it as a
// command: each run of C0 and C1 controls, DEL and bytes that are not UTF-8 becomes one space, and
// white space at either end goes.
std::string SpeakableText(std::string_view utf8);

// True when two code page 932 strings are equal ignoring the case of the letters A to Z. A
// double-byte character must match exactly: its trail byte is never folded like a letter.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// A code page 932 string with the letters A to Z made small, double-byte characters kept: two
// strings are SameIgnoringCase exactly when their folded forms are equal (a key for look-ups).
std::string FoldedCase(std::string_view text);

}  // namespace Host

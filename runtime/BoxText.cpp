// runtime/BoxText.cpp -- the text of a message box, bounded so that any message fits a screen.
#include "runtime/BoxText.h"

#include <algorithm>
#include <vector>

#include "host/CodePage.h"

namespace Runtime {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…" in UTF-8

// A double-byte character counts as blank only when it is the full-width space; a single byte
// counts as blank when it is a space, a tab or a line feed.
bool IsBlankCharacter(std::string_view cp932, std::size_t i, std::size_t length) {
  if (length == 2) return cp932.substr(i, 2) == Host::kFullWidthSpace;
  return cp932[i] == ' ' || cp932[i] == '\t' || cp932[i] == '\n';
}

// One character of UTF-8 text: its bytes and its columns.
struct Character {
  std::string_view bytes;
  int columns = 1;
};

// Each step advances by Host::Utf8CharacterLength. A sequence that DecodeUtf8 rejects (a negative
// result) still advances by that length and counts one column.
std::vector<Character> Characters(std::string_view utf8) {
  std::vector<Character> characters;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Host::Utf8CharacterLength(utf8.substr(i));
    const long codePoint = Host::DecodeUtf8(utf8.substr(i), length);
    characters.push_back({utf8.substr(i, length), codePoint < 0 ? 1 : ColumnsOf(static_cast<char32_t>(codePoint))});
    i += length;
  }
  return characters;
}

// Breaks one paragraph (no line feeds) into lines of at most `columns` columns.
void WrapParagraph(const std::vector<Character>& characters, int columns, std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start < characters.size()) {
    // As many characters as fit; then back to the last space, when that keeps half the line.
    std::size_t end = start;
    int used = 0;
    while (end < characters.size() && used + characters[end].columns <= columns) used += characters[end++].columns;
    // Take a wide character of two columns on a one-column line: nothing fits, so taking it anyway
    // moves start forward and the loop ends.
    if (end == start) ++end;  // a character wider than the line still takes one
    std::size_t next = end;
    if (end < characters.size()) {
      // Only a space past the line's midpoint is used, and the first character that did not fit
      // counts too. With start 0 and end 10, indices 10 down to 6 are checked. A space at 7 ends
      // the line at 7, and the next line starts at 8, so the space is dropped.
      for (std::size_t space = end; space > start + (end - start) / 2; --space) {
        if (characters[space].bytes == " ") {
          end = space;
          next = space + 1;
          break;
        }
      }
    }
    std::string line;
    for (std::size_t i = start; i < end; ++i) line += characters[i].bytes;
    lines.push_back(std::move(line));
    start = next;
  }
  // An empty paragraph (empty text, or two line feeds in a row) still yields one empty line, so
  // blank lines are kept.
  if (characters.empty()) lines.emplace_back();
}

}  // namespace

int ColumnsOf(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// Blanks are copied one character at a time. Each run between blanks is shortened on its own to
// kMaxRunColumns, then the joined result is shortened to kMaxBoxColumns.
std::string BoxText(std::string_view cp932) {
  std::string bounded;
  bounded.reserve(std::min(cp932.size(), kMaxBoxColumns * 2));
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t start = i;
    std::size_t length = Host::CharacterLength(cp932, i);
    if (IsBlankCharacter(cp932, i, length)) {
      bounded.append(cp932.substr(i, length));
      i += length;
      continue;
    }
    while (i < cp932.size() && !IsBlankCharacter(cp932, i, length = Host::CharacterLength(cp932, i))) i += length;
    bounded += Host::ShortenedInMiddle(cp932.substr(start, i - start), kMaxRunColumns);
  }
  return Host::ShortenedInMiddle(bounded, kMaxBoxColumns);
}

std::string WrapBoxText(std::string_view utf8, int columns, int maxLines) {
  std::vector<std::string> lines;
  // The `<=` lets the text after the last line feed form a paragraph even when it is empty: "a\n"
  // gives the lines "a" and "".
  for (std::size_t start = 0; start <= utf8.size();) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    WrapParagraph(Characters(utf8.substr(start, end - start)), columns, lines);
    start = end + 1;
  }
  // A maxLines of zero or less sets no limit.
  if (maxLines > 0 && lines.size() > static_cast<std::size_t>(maxLines)) {
    // With maxLines 5 and 9 lines, the first 2 and the last 2 are kept around the ellipsis line, 5
    // lines in all.
    const std::size_t head = static_cast<std::size_t>(maxLines - 1) / 2;
    const std::size_t tail = static_cast<std::size_t>(maxLines - 1) - head;
    std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head));
    kept.emplace_back(kEllipsis);
    kept.insert(kept.end(), lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end());
    lines = std::move(kept);
  }
  std::string wrapped;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) wrapped += '\n';
    wrapped += lines[i];
  }
  return wrapped;
}

}  // namespace Runtime

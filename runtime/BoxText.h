// runtime/BoxText.h -- the text of a message box, bounded so that any message fits a screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Runtime {

// A run of characters without a blank (a name, mostly) longer than this many columns is shortened
// in its middle; a box's whole text is shortened to kMaxBoxColumns the same way. A column is a
// byte of code page 932: a double-byte character is two columns wide on a screen.
constexpr std::size_t kMaxRunColumns = 120;
constexpr std::size_t kMaxBoxColumns = 2400;

// A box's text or caption (code page 932) as every backend receives it: each run of characters
// between blanks (space, tab, line feed, full-width space) longer than kMaxRunColumns keeps its
// start and its end around "…", and so does the whole beyond kMaxBoxColumns. Text within the
// bounds comes back as it is.
std::string BoxText(std::string_view cp932);

// Text (UTF-8, after Host::VisibleText) laid out in lines of at most `columns` columns (a wide
// character takes two) for a box that does not wrap its text itself: lines break at a space where
// one is near enough, else between two characters; line feeds stay. Beyond maxLines lines, the
// middle ones give way to a line holding "…".
std::string WrapBoxText(std::string_view utf8, int columns, int maxLines);

// Columns a code point takes in a box's font: two for the wide characters of East Asian scripts.
int ColumnsOf(char32_t codePoint);

}  // namespace Runtime

// page/UnitCommon.h -- the page text buffer: the text of the page being shown, at most three lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace UnitCommon {

constexpr int kMaxTextLines = 3;
// A page line is kept only as far as the page can ever show it: no more characters than text
// drawing takes (Host::kMaxDrawnCharacters), of at most two bytes each.
constexpr std::size_t kMaxKeptLineBytes = 2048;

struct TTextLines {
  std::array<std::string, kMaxTextLines> lines;  // only 0 .. count-1 are meaningful
  std::array<std::size_t, kMaxTextLines> lengths{};  // each line's whole length in bytes
  int count = 0;
  // Changes whenever the lines do, so drawing can keep what it made of them until then.
  std::uint64_t generation = 0;
};

// The part of a line a page can show: whole characters, at most kMaxKeptLineBytes bytes.
std::string_view KeptPart(std::string_view line);

// The buffer, read by the drawing routines.
const TTextLines& TextLines();
// count := 0 (the old strings stay, unread).
void ClearTextLines();
// Stores s as the next line, its first kMaxKeptLineBytes bytes (cut between two characters) and
// its length; with three lines already, shows "text line over(max: 3)" (caption "error") and
// stores nothing.
void AddTextLine(std::string_view s);

}  // namespace UnitCommon

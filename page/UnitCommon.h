// page/UnitCommon.h -- the page text buffer: the text of the page being shown, at most three lines.
#pragma once

#include <array>
#include <string>

namespace UnitCommon {

constexpr int kMaxTextLines = 3;

struct TTextLines {
  std::array<std::string, kMaxTextLines> lines;  // only 0 .. count-1 are meaningful
  int count = 0;
};

// The buffer, read by the drawing routines.
const TTextLines& TextLines();
// count := 0 (the old strings stay, unread).
void ClearTextLines();
// Stores s as the next line; with three lines already, shows "text line over(max: 3)"
// (caption "error") and stores nothing.
void AddTextLine(const std::string& s);

}  // namespace UnitCommon

// host/Text.h -- text drawing: on Windows GDI draws the text (Text_win32.cpp), in the default
// interface face, and the cell is as high as that face makes it; elsewhere FreeType glyphs in the
// face fontconfig finds (Text_posix.cpp, Font_posix.cpp), as follows.
//
// Size mapping: a font of s points has the character height h = round(s * 96 / 72) pixels (19 for 14 points), and the
// text cell is h pixels high. The face's ascent plus descent (the OS/2 table's Windows metrics,
// else the horizontal header's) must fit in h: the em is the largest whole number of pixels for
// which it does (17 for IPAPGothic at 19), and the baseline is set so that both the ascent and the
// descent, rounded up, fit in the cell (else at the face's own proportion). The cell is as wide as
// the sum of the glyphs' rounded advances, and glyphs are clipped to it, so no antialiased fringe
// of a descender or of a last letter's overhang leaks out of a white box. Bold is the face's own bold, or the regular outline
// widened by about a twenty-fourth of the em (at least one pixel), advance widened to match.
#pragma once

#include <string>

#include "host/Bitmap.h"

namespace Host {

// Draws the code page 932 string with the top-left corner of its text cell at x, y, in the
// bitmap's font; a solid brush fills the cell (advance width by cell height) first.
void PutText(TBitmap& bitmap, int x, int y, const std::string& text);

// Width in pixels of the text cell PutText would draw for this string in this font.
int TextWidth(const TFont& font, const std::string& text);

// Height in pixels of the text cell for this font (19 for 14 points).
int TextHeight(const TFont& font);

// The face text is drawn in (file empty when the machine has no usable face: text then draws
// nothing and is 0 pixels wide).
struct TextFaceInfo {
  std::string family;
  std::string file;
  bool japanese = false;
};
const TextFaceInfo& TextFace();

// Character height in pixels for a size in points at 96 dots per inch, rounded (0 for sizes
// below 1, at most kMaxCharacterHeight), on every platform.
constexpr int kMaxCharacterHeight = 512;
constexpr int CharacterHeight(int points) {
  if (points < 1) return 0;
  const long long height = (static_cast<long long>(points) * 96 + 36) / 72;
  return static_cast<int>(height < kMaxCharacterHeight ? height : kMaxCharacterHeight);
}

}  // namespace Host

// host/Text.h -- text drawing in the platform's default face: FreeType glyphs in the face
// fontconfig finds (host/posix/Text.cpp), or GDI in the interface face (host/win32/Text.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/Bitmap.h"

namespace Host {

// Draws the code page 932 string with the top-left corner of its text cell at x, y, in the
// bitmap's font; a solid brush fills the cell (advance width by cell height) first. Only the part
// of the string that lies left of the bitmap's right edge, and at most kMaxDrawnCharacters
// characters of it, is decoded and drawn, so one call costs about the same however long the string.
void PutText(Image::TBitmap& bitmap, int x, int y, const std::string& text);
constexpr std::size_t kMaxDrawnCharacters = 1024;

// One line of text laid out once, for drawing it many times: drawn into a bitmap of the size it was
// laid out for, it changes the bitmap exactly as PutText(bitmap, x, y, text) would in that font,
// with a solid brush of the laid-out colour or with a clear brush. A default one draws nothing.
class TTextLayout {
 public:
  struct Data;  // each platform's own
  // Draws nothing into a bitmap of another size.
  void Draw(Image::TBitmap& bitmap, Image::TBrushStyle brush) const;
  // The text cell cut to the bitmap, as the area of a copy onto the same place (all 0 when empty):
  // the only pixels a draw changes.
  Image::BlitArea Cell() const;

 private:
  friend TTextLayout LayOutText(const Image::TFont& font, Image::TColor brush, int bitmapWidth, int bitmapHeight, int x, int y,
                                const std::string& text);
  std::shared_ptr<const Data> data_;
};
TTextLayout LayOutText(const Image::TFont& font, Image::TColor brush, int bitmapWidth, int bitmapHeight, int x, int y,
                       const std::string& text);

// Width in pixels of the text cell PutText would draw for this string in this font, were the
// bitmap wide enough. The string is measured only until the width passes limit: a result above
// limit says the string is wider than that, by at least as much.
constexpr int kMaxTextWidth = 0x3FFFFFFF;
int TextWidth(const Image::TFont& font, std::string_view text, int limit = kMaxTextWidth);

// The face text is drawn in. family is empty when the machine has no usable face: text then
// draws nothing and is 0 pixels wide. file is the font file where the platform names one.
struct TextFaceInfo {
  std::string family;
  std::string file;
  bool japanese = false;  // covers kana and kanji
};
const TextFaceInfo& TextFace();

// Makes the face ready to draw the code page 932 characters that `codes` lists (a single byte as
// itself, a pair as lead * 256 + trail), before text is first drawn or measured. On the web, where
// the page hands the player the face in pieces, the page is asked for the pieces holding them that
// are not yet in the player's file system, and the program waits for them; elsewhere the whole face
// is there: nothing happens and `codes` is not called.
void PrepareFaceFor(const std::function<std::vector<std::uint16_t>()>& codes);

// Character height in pixels for a size in points at 96 dots per inch, rounded (0 for sizes
// below 1, at most kMaxCharacterHeight). The text cell is this high with FreeType, and as high as
// the face makes it for this height with GDI.
constexpr int kMaxCharacterHeight = 512;
constexpr int CharacterHeight(int points) {
  if (points < 1) return 0;
  const long long height = (static_cast<long long>(points) * 96 + 36) / 72;
  return static_cast<int>(height < kMaxCharacterHeight ? height : kMaxCharacterHeight);
}

}  // namespace Host

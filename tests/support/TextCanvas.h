// tests/support/TextCanvas.h -- what the text tests draw on and measure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Text.h"
#include "image/Bitmap.h"
#include "tests/support/OffscreenTest.h"

namespace Testing {

// A bitmap of one colour, its font 14 points bold in black.
inline Image::TBitmap Canvas(int width, int height, Image::TColor colour) {
  const Pixel pixel{Image::BlueOf(colour), Image::GreenOf(colour), Image::RedOf(colour)};
  Image::TBitmap bitmap = Testing::Picture(width, height, [&](int, int) { return pixel; });
  bitmap.Font().size = 14;
  bitmap.Font().bold = true;
  bitmap.Font().color = Image::RGB(0, 0, 0);
  return bitmap;
}

// The height of the text cell of a font, as a solid brush fills it: the rows that a white cell
// takes on a blue canvas (0 when the font draws nothing). The cell is as high whatever the text.
inline int CellHeight(const Image::TFont& font) {
  Image::TBitmap bitmap = Canvas(64, 2 * Host::kMaxCharacterHeight, Image::RGB(0, 0, 255));
  bitmap.Font() = font;
  bitmap.SetBrushColor(Image::RGB(255, 255, 255));
  Host::PutText(bitmap, 0, 0, "H");
  int rows = 0;
  for (int y = 0; y < bitmap.Height(); ++y) rows += At(bitmap, 0, y) != Pixel{255, 0, 0};
  return rows;
}

// Sum over the bitmap of how far each pixel's green channel is below the background's.
inline long Ink(Image::TBitmap& bitmap, std::uint8_t backgroundGreen) {
  long ink = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) ink += backgroundGreen - At(bitmap, x, y).green;
  }
  return ink;
}

inline const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {"Hello, world", Host::Cp932("日本語のテキスト"),
                                                   Host::Cp932("混在 mixed ＡＢＣ ｶﾀｶﾅ 123")};
  return samples;
}

// The pixels of a white text cell: black ink and the greys between ink and white.
struct CellInk {
  int black = 0;
  int grey = 0;
};

// Draws text with a white solid brush at 12, 20 on a blue canvas and checks that the cell (as wide
// as TextWidth, as high as CellHeight) holds only white, black and greys, and that every pixel
// outside it keeps the blue. A failure is fatal to the caller (ASSERT_NO_FATAL_FAILURE).
inline void DrawInWhiteCell(const std::string& text, CellInk& ink) {
  Image::TBitmap bitmap = Canvas(320, 60, Image::RGB(0, 0, 255));
  bitmap.SetBrushColor(Image::RGB(255, 255, 255));
  Host::PutText(bitmap, 12, 20, text);
  const int width = Host::TextWidth(bitmap.Font(), text);
  const int height = CellHeight(bitmap.Font());
  ink = CellInk();
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Pixel p = At(bitmap, x, y);
      if (x >= 12 && x < 12 + width && y >= 20 && y < 20 + height) {
        ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << ", " << y;
        ink.black += p.green == 0;
        ink.grey += p.green > 0 && p.green < 255;
      } else {
        ASSERT_EQ(p, (Pixel{255, 0, 0})) << x << ", " << y;
      }
    }
  }
}

// The ink of a text drawn on white in the regular and in the bold weight.
struct WeightInk {
  long regular = 0;
  long bold = 0;
};

inline WeightInk InkByWeight(const std::string& text) {
  Image::TBitmap regular = Canvas(320, 30, Image::RGB(255, 255, 255));
  Image::TBitmap bold = Canvas(320, 30, Image::RGB(255, 255, 255));
  regular.Font().bold = false;
  Host::PutText(regular, 0, 5, text);
  Host::PutText(bold, 0, 5, text);
  return {Ink(regular, 255), Ink(bold, 255)};
}

}  // namespace Testing

// Text drawing on every platform: widths, clear brush and colour, clipping, bad bytes, long lines
// and extreme sizes; a line laid out once against PutText.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Text.h"
#include "image/Bitmap.h"
#include "tests/support/Deadline.h"
#include "tests/support/DistinctKanji.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/TextCanvas.h"

namespace {

using Host::Cp932;

using Testing::At;
using Testing::Canvas;
using Testing::Ink;
using Testing::Pixel;
using Testing::Samples;

TEST(TextMetrics, WidthIsTheSumOfTheParts) {
  Image::TFont font;
  font.size = 14;
  font.bold = true;
  EXPECT_EQ(Host::TextWidth(font, ""), 0);
  const std::string left = Cp932("漢字"), right = "abc";
  EXPECT_GT(Host::TextWidth(font, left), 20);
  EXPECT_EQ(Host::TextWidth(font, left + right), Host::TextWidth(font, left) + Host::TextWidth(font, right));
  font.bold = false;
  EXPECT_LT(Host::TextWidth(font, left + right), Host::TextWidth(Image::TFont{14, true, 0}, left + right));
}

TEST(PutText, ClearBrushDrawsGlyphsInTheFontColour) {
  Image::TBitmap bitmap = Canvas(320, 40, Image::RGB(0, 200, 0));
  bitmap.SetBrushColor(Image::RGB(255, 255, 255));
  bitmap.SetBrushStyle(Image::TBrushStyle::bsClear);
  bitmap.Font().color = Image::RGB(255, 0, 0);
  Host::PutText(bitmap, 5, 5, Cp932("赤い字 red"));
  int background = 0, red = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      Pixel p = At(bitmap, x, y);
      ASSERT_EQ(p.blue, 0);
      ASSERT_FALSE(p == (Pixel{255, 255, 255}));
      background += p == Pixel{0, 200, 0};
      red += p == Pixel{0, 0, 255};
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(background, 320 * 30);
  // Setting the brush colour makes it solid again.
  bitmap.SetBrushColor(Image::RGB(255, 255, 255));
  EXPECT_EQ(bitmap.Brush().style, Image::TBrushStyle::bsSolid);
}

TEST(PutText, DrawingIsClippedToTheBitmap) {
  const std::string text = Cp932("切り取り Clip");
  Image::TBitmap whole = Canvas(200, 60, Image::RGB(255, 255, 255));
  Host::PutText(whole, 20, 20, text);
  // The same string drawn partly off the top-left corner shows the same pixels, shifted.
  Image::TBitmap cut = Canvas(200, 60, Image::RGB(255, 255, 255));
  Host::PutText(cut, -7, -5, text);
  for (int y = 0; y + 25 < 60; ++y) {
    for (int x = 0; x + 27 < 200; ++x) ASSERT_EQ(At(cut, x, y), At(whole, x + 27, y + 25)) << x << ", " << y;
  }
  // Far off, on the edges, huge coordinates, tiny and empty bitmaps: no write outside.
  struct Case {
    int width, height, x, y;
  };
  for (Case c : {Case{200, 60, 190, 50}, Case{200, 60, -1000, -1000}, Case{200, 60, INT_MAX, INT_MAX},
                 Case{200, 60, INT_MIN, INT_MIN}, Case{200, 60, INT_MAX - 5, 0}, Case{200, 60, 0, INT_MIN + 3},
                 Case{3, 2, -4, -8}, Case{1, 1, 0, 0}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    Image::TBitmap bitmap = Canvas(c.width, c.height, Image::RGB(10, 20, 30));
    Host::PutText(bitmap, c.x, c.y, text);
    bitmap.SetBrushStyle(Image::TBrushStyle::bsClear);
    Host::PutText(bitmap, c.x, c.y, text);
  }
}

TEST(PutText, BadBytesDrawAReplacementGlyph) {
  for (const std::string& text : {std::string("\x81"), std::string("\xFF"), std::string("\x81\x20"),
                                  std::string("ab\xE0"), std::string("\xA0\xFD\xFE"), std::string("\0\t\r", 3)}) {
    SCOPED_TRACE(testing::PrintToString(text));
    Image::TBitmap bitmap = Canvas(120, 30, Image::RGB(255, 255, 255));
    Host::PutText(bitmap, 2, 2, text);
    EXPECT_GT(Host::TextWidth(bitmap.Font(), text), 0);
    EXPECT_GT(Ink(bitmap, 255), 0);
  }
}

TEST(PutText, TextPastTheRightEdgeDrawsAsWhatShowsOfIt) {
  // 6000 different kanji are more glyphs than the cache holds; a picture shows a few dozen.
  const std::string kanji = Testing::DistinctKanji(6000);
  const std::string letters(5000, 'W');
  for (const std::string* text : {&kanji, &letters}) {
    const std::string shown = text->substr(0, 200);  // wider than the canvas whatever the glyphs
    for (int x : {12, -700}) {
      SCOPED_TRACE(std::to_string(text->size()) + " bytes at " + std::to_string(x));
      for (Image::TBrushStyle style : {Image::TBrushStyle::bsSolid, Image::TBrushStyle::bsClear}) {
        Image::TBitmap whole = Canvas(320, 40, Image::RGB(0, 0, 255));
        Image::TBitmap part = Canvas(320, 40, Image::RGB(0, 0, 255));
        for (Image::TBitmap* bitmap : {&whole, &part}) {
          bitmap->SetBrushColor(Image::RGB(255, 255, 255));
          bitmap->SetBrushStyle(style);
        }
        Host::PutText(whole, x, 10, *text);
        Host::PutText(part, x, 10, shown);
        EXPECT_EQ(Testing::Bytes(whole), Testing::Bytes(part));
        EXPECT_NE(Testing::Bytes(whole), Testing::Bytes(Canvas(320, 40, Image::RGB(0, 0, 255))));
      }
    }
    // Measuring goes through every glyph, however often the cache empties on the way.
    const std::size_t half = text->size() / 2;
    const Image::TFont font{14, true, 0};
    EXPECT_EQ(Host::TextWidth(font, *text), Host::TextWidth(font, text->substr(0, half)) +
                                                 Host::TextWidth(font, text->substr(half)));
  }
}

// A frame draws each text line twice and the page has three: whatever the length of a line, that
// costs what its visible part costs, and so does laying a page's line out. The watchdogs only
// catch work that grows with the line (a 32 MiB line converted and measured whole at every draw
// takes minutes, not milliseconds).
TEST(PutText, DrawingALongLineCostsWhatShowsOfIt) {
  std::string line;
  for (int i = 0; i < 16 << 20; ++i) line += "\x82\xA0";  // あ, whose second byte is 0xA0
  Image::TBitmap part = Canvas(600, 400, Image::RGB(0, 0, 255));
  part.SetBrushColor(Image::RGB(255, 255, 255));
  for (int row = 0; row < 3; ++row) Host::PutText(part, 50, 300 + row * 20, line.substr(0, 1000));
  {
    Testing::Deadline deadline("drawing a 32 MiB line 60 times", std::chrono::seconds(30));
    Image::TBitmap whole = Canvas(600, 400, Image::RGB(0, 0, 255));
    whole.SetBrushColor(Image::RGB(255, 255, 255));
    for (int draw = 0; draw < 60; ++draw) Host::PutText(whole, 50, 300 + draw % 3 * 20, line);
    EXPECT_EQ(Testing::Bytes(whole), Testing::Bytes(part));
  }
  {
    Testing::Deadline deadline("laying out a 32 MiB line 200 times", std::chrono::seconds(30));
    Image::TBitmap laidOut = Canvas(600, 400, Image::RGB(0, 0, 255));
    for (int page = 0; page < 200; ++page) {
      const Host::TTextLayout layout =
          Host::LayOutText(part.Font(), Image::RGB(255, 255, 255), 600, 400, 50, 300 + page % 3 * 20, line);
      layout.Draw(laidOut, Image::TBrushStyle::bsSolid);
      EXPECT_EQ(layout.Cell().x + layout.Cell().width, 600);  // the cell ends at the bitmap's edge
    }
    EXPECT_EQ(Testing::Bytes(laidOut), Testing::Bytes(part));
  }
}

TEST(PutText, SmallAndLargeSizesStayInTheirCell) {
  for (int points : {1, 6, 14, 40, 300}) {
    SCOPED_TRACE(points);
    Image::TBitmap bitmap = Canvas(600, 500, Image::RGB(0, 0, 255));
    bitmap.Font().size = points;
    bitmap.SetBrushColor(Image::RGB(255, 255, 255));
    Host::PutText(bitmap, 0, 0, Cp932("字gj"));
    const int width = Host::TextWidth(bitmap.Font(), Cp932("字gj"));
    const int height = Testing::CellHeight(bitmap.Font());
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        if (x >= width || y >= height) {
          ASSERT_EQ(At(bitmap, x, y), (Pixel{255, 0, 0})) << x << ", " << y;
        }
      }
    }
  }
}


// A canvas of noise, so that no blend can pass for another by the background's colour.
Image::TBitmap Noise(int width, int height, std::uint32_t seed) {
  return Testing::Picture(width, height, [&](int, int) {
    seed = seed * 1664525u + 1013904223u;
    return Pixel{static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                 static_cast<std::uint8_t>(seed >> 8)};
  });
}

// A layout against PutText at the same place, on two backgrounds of noise, with the laid-out brush
// and with a clear one; and its cell is exactly what a solid brush fills.
TEST(TextLayout, DrawsWhatPutTextDrawsOnAnyBackground) {
  constexpr int kWidth = 240, kHeight = 64;
  struct Case {
    const char* name;
    std::string text;
    int x, y;
    Image::TFont font;
    Image::TColor brush;
  };
  const Image::TFont bold{14, true, Image::RGB(0, 0, 0)};
  const Case cases[] = {
      {"latin", "Hello, world", 12, 20, bold, Image::RGB(255, 255, 255)},
      {"japanese", Cp932("春の日差しが、静かな町並み"), 4, 30, bold, Image::RGB(255, 255, 255)},
      {"glyphs over each other", "//\\\\WAVAVjfjffi[j]", 6, 8, bold, Image::RGB(255, 255, 255)},
      {"past the right edge", Cp932("右の端を越えて続く行 and more"), 150, 10, bold, Image::RGB(255, 255, 255)},
      {"above and left of the corner", Cp932("角の外から"), -9, -7, bold, Image::RGB(255, 255, 255)},
      {"below the bottom", "cut at the bottom", 20, kHeight - 8, bold, Image::RGB(255, 255, 255)},
      {"colours", Cp932("色つき Colour"), 10, 22, {12, false, Image::RGB(200, 20, 90)}, Image::RGB(10, 200, 30)},
      {"empty line", "", 12, 20, bold, Image::RGB(255, 255, 255)},
      {"nothing to draw with", "Hello", 12, 20, {0, true, Image::RGB(0, 0, 0)}, Image::RGB(255, 255, 255)},
      {"outside the bitmap", "Hello", kWidth + 5, 20, bold, Image::RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Host::TTextLayout layout = Host::LayOutText(c.font, c.brush, kWidth, kHeight, c.x, c.y, c.text);
    for (std::uint32_t seed : {1u, 77u}) {
      for (Image::TBrushStyle style : {Image::TBrushStyle::bsSolid, Image::TBrushStyle::bsClear}) {
        Image::TBitmap expected = Noise(kWidth, kHeight, seed);
        expected.Font() = c.font;
        expected.SetBrushColor(c.brush);
        expected.SetBrushStyle(style);
        Host::PutText(expected, c.x, c.y, c.text);
        Image::TBitmap drawn = Noise(kWidth, kHeight, seed);
        layout.Draw(drawn, style);
        ASSERT_EQ(Testing::Bytes(drawn), Testing::Bytes(expected)) << "seed " << seed << (style == Image::TBrushStyle::bsSolid ? " solid" : " clear");
      }
    }
    // The cell: the pixels a solid brush changes on a canvas of another colour, and no more.
    Image::TBitmap filled = Canvas(kWidth, kHeight, Image::RGB(1, 2, 3));
    filled.Font() = c.font;
    filled.SetBrushColor(c.brush);
    Host::PutText(filled, c.x, c.y, c.text);
    const Image::BlitArea cell = layout.Cell();
    EXPECT_EQ(cell.sx, cell.x);
    EXPECT_EQ(cell.sy, cell.y);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
        ASSERT_EQ(At(filled, x, y) != (Pixel{3, 2, 1}), inside) << x << ", " << y;
      }
    }
  }
}

TEST(TextLayout, DrawsNothingIntoABitmapOfAnotherSize) {
  const Host::TTextLayout layout = Host::LayOutText({14, true, 0}, Image::RGB(255, 255, 255), 240, 64, 0, 0, "Hello");
  Image::TBitmap other = Noise(241, 64, 5);
  const std::vector<std::uint8_t> before = Testing::Bytes(other);
  layout.Draw(other, Image::TBrushStyle::bsSolid);
  layout.Draw(other, Image::TBrushStyle::bsClear);
  EXPECT_EQ(Testing::Bytes(other), before);
  EXPECT_GT(layout.Cell().width, 0);
}

}  // namespace

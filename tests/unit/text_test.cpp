// Text drawing on every platform: widths, clear brush and colour, clipping, bad bytes, long lines
// and extreme sizes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Bitmap.h"
#include "host/CodePage.h"
#include "host/Text.h"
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
  Host::TFont font;
  font.size = 14;
  font.bold = true;
  EXPECT_EQ(Host::TextWidth(font, ""), 0);
  const std::string left = Cp932("漢字"), right = "abc";
  EXPECT_GT(Host::TextWidth(font, left), 20);
  EXPECT_EQ(Host::TextWidth(font, left + right), Host::TextWidth(font, left) + Host::TextWidth(font, right));
  font.bold = false;
  EXPECT_LT(Host::TextWidth(font, left + right), Host::TextWidth(Host::TFont{14, true, 0}, left + right));
}

TEST(PutText, ClearBrushDrawsGlyphsInTheFontColour) {
  Host::TBitmap bitmap = Canvas(320, 40, Host::RGB(0, 200, 0));
  bitmap.SetBrushColor(Host::RGB(255, 255, 255));
  bitmap.SetBrushStyle(Host::TBrushStyle::bsClear);
  bitmap.Font().color = Host::RGB(255, 0, 0);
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
  bitmap.SetBrushColor(Host::RGB(255, 255, 255));
  EXPECT_EQ(bitmap.Brush().style, Host::TBrushStyle::bsSolid);
}

TEST(PutText, DrawingIsClippedToTheBitmap) {
  const std::string text = Cp932("切り取り Clip");
  Host::TBitmap whole = Canvas(200, 60, Host::RGB(255, 255, 255));
  Host::PutText(whole, 20, 20, text);
  // The same string drawn partly off the top-left corner shows the same pixels, shifted.
  Host::TBitmap cut = Canvas(200, 60, Host::RGB(255, 255, 255));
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
    Host::TBitmap bitmap = Canvas(c.width, c.height, Host::RGB(10, 20, 30));
    Host::PutText(bitmap, c.x, c.y, text);
    bitmap.SetBrushStyle(Host::TBrushStyle::bsClear);
    Host::PutText(bitmap, c.x, c.y, text);
  }
}

TEST(PutText, BadBytesDrawAReplacementGlyph) {
  for (const std::string& text : {std::string("\x81"), std::string("\xFF"), std::string("\x81\x20"),
                                  std::string("ab\xE0"), std::string("\xA0\xFD\xFE"), std::string("\0\t\r", 3)}) {
    SCOPED_TRACE(testing::PrintToString(text));
    Host::TBitmap bitmap = Canvas(120, 30, Host::RGB(255, 255, 255));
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
      for (Host::TBrushStyle style : {Host::TBrushStyle::bsSolid, Host::TBrushStyle::bsClear}) {
        Host::TBitmap whole = Canvas(320, 40, Host::RGB(0, 0, 255));
        Host::TBitmap part = Canvas(320, 40, Host::RGB(0, 0, 255));
        for (Host::TBitmap* bitmap : {&whole, &part}) {
          bitmap->SetBrushColor(Host::RGB(255, 255, 255));
          bitmap->SetBrushStyle(style);
        }
        Host::PutText(whole, x, 10, *text);
        Host::PutText(part, x, 10, shown);
        EXPECT_EQ(Testing::Bytes(whole), Testing::Bytes(part));
        EXPECT_NE(Testing::Bytes(whole), Testing::Bytes(Canvas(320, 40, Host::RGB(0, 0, 255))));
      }
    }
    // Measuring goes through every glyph, however often the cache empties on the way.
    const std::size_t half = text->size() / 2;
    const Host::TFont font{14, true, 0};
    EXPECT_EQ(Host::TextWidth(font, *text), Host::TextWidth(font, text->substr(0, half)) +
                                                 Host::TextWidth(font, text->substr(half)));
  }
}

TEST(PutText, SmallAndLargeSizesStayInTheirCell) {
  for (int points : {1, 6, 14, 40, 300}) {
    SCOPED_TRACE(points);
    Host::TBitmap bitmap = Canvas(600, 500, Host::RGB(0, 0, 255));
    bitmap.Font().size = points;
    bitmap.SetBrushColor(Host::RGB(255, 255, 255));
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

}  // namespace

// Text drawing with GDI in the platform's default interface face: the face of a Japanese system,
// a cell at least the character height, the solid brush filling exactly that cell, bold.
#include <gtest/gtest.h>

#include <string>

#include "host/Bitmap.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/TextCanvas.h"

namespace {

using Testing::At;
using Testing::Canvas;
using Testing::Ink;
using Testing::Pixel;
using Testing::Samples;

TEST(TextFace, IsTheJapaneseInterfaceFaceOnAJapaneseSystem) {
  // The tests run as on a Japanese system: tests/wine/wine-run sets the locale.
  const Host::TextFaceInfo& face = Host::TextFace();
  EXPECT_FALSE(face.family.empty());
  EXPECT_TRUE(face.japanese) << face.family;
}

TEST(TextMetrics, CellIsAtLeastTheCharacterHeight) {
  struct Case {
    int points, pixels;
  };
  for (Case c : {Case{14, 19}, Case{9, 12}, Case{12, 16}, Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
    SCOPED_TRACE(c.points);
    Host::TFont font;
    font.size = c.points;
    EXPECT_EQ(Host::CharacterHeight(c.points), c.pixels);
    // GDI's cell is the face's ascent plus descent for that character height.
    EXPECT_GE(Host::TextHeight(font), c.pixels);
    EXPECT_LE(Host::TextHeight(font), c.pixels * 3 / 2 + 1);
  }
}

TEST(PutText, SolidBrushFillsExactlyTheCell) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    Host::TBitmap bitmap = Canvas(320, 60, Host::RGB(0, 0, 255));
    bitmap.SetBrushColor(Host::RGB(255, 255, 255));
    Host::PutText(bitmap, 12, 20, text);
    const int width = Host::TextWidth(bitmap.Font(), text);
    const int height = Host::TextHeight(bitmap.Font());
    int black = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        Pixel p = At(bitmap, x, y);
        if (x >= 12 && x < 12 + width && y >= 20 && y < 20 + height) {
          // White cell, black ink (and greys where the system smooths): never the background.
          ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << ", " << y;
          black += p.green == 0;
        } else {
          ASSERT_EQ(p, (Pixel{255, 0, 0})) << x << ", " << y;
        }
      }
    }
    EXPECT_GT(black, 20);
  }
}

TEST(PutText, BoldCarriesMoreInk) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    Host::TBitmap regular = Canvas(320, 30, Host::RGB(255, 255, 255));
    Host::TBitmap bold = Canvas(320, 30, Host::RGB(255, 255, 255));
    regular.Font().bold = false;
    Host::PutText(regular, 0, 5, text);
    Host::PutText(bold, 0, 5, text);
    EXPECT_GT(Ink(bold, 255), Ink(regular, 255));
  }
}

}  // namespace

// Text drawing with GDI in the platform's default interface face: the face of a Japanese system,
// a cell at least the character height, the solid brush filling exactly that cell, bold.
#include <gtest/gtest.h>

#include <string>

#include "host/CodePage.h"
#include "host/Text.h"
#include "image/Bitmap.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/TextCanvas.h"

namespace {

using Testing::CellInk;
using Testing::DrawInWhiteCell;
using Testing::InkByWeight;
using Testing::Samples;
using Testing::WeightInk;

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
    Image::TFont font;
    font.size = c.points;
    EXPECT_EQ(Host::CharacterHeight(c.points), c.pixels);
    // GDI's cell is the face's ascent plus descent for that character height.
    EXPECT_GE(Testing::CellHeight(font), c.pixels);
    EXPECT_LE(Testing::CellHeight(font), c.pixels * 3 / 2 + 1);
  }
}

TEST(PutText, SolidBrushFillsExactlyTheCell) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    CellInk ink;
    ASSERT_NO_FATAL_FAILURE(DrawInWhiteCell(text, ink));
    EXPECT_GT(ink.black, 20);  // greys only where the system smooths
  }
}

TEST(PutText, BoldCarriesMoreInk) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    const WeightInk ink = InkByWeight(text);
    EXPECT_GT(ink.bold, ink.regular);
  }
}

}  // namespace

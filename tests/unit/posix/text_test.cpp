// Text drawing with FreeType in the face fontconfig finds: the face, a cell exactly the
// character height, antialiased glyphs, emboldening.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "host/CodePage.h"
#include "host/Text.h"
#include "host/posix/Font.h"
#include "image/Bitmap.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/TextCanvas.h"

namespace {

namespace fs = std::filesystem;

using Testing::CellInk;
using Testing::DrawInWhiteCell;
using Testing::InkByWeight;
using Testing::Samples;
using Testing::WeightInk;

// The face fontconfig picks must name a font file and be flagged as Japanese; the family is
// printed when it is not.
TEST(TextFace, IsTheJapaneseGothic) {
  const Host::TextFaceInfo& face = Host::TextFace();
  EXPECT_FALSE(face.file.empty());
  EXPECT_TRUE(face.japanese) << face.family;
}

TEST(TextFace, FallsBackToALatinFaceWithoutJapaneseFonts) {
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  if (!fs::exists(dejavu)) GTEST_SKIP() << "no DejaVu fonts here";
  Testing::ScratchFolder folder;
  // Each written configuration points fontconfig's cache at the scratch folder's "cache", so the
  // test's cache stays inside the scratch folder.
  auto writeConfig = [&](const std::string& name, const std::string& dirs) {
    return folder
        .Write(name, "<?xml version=\"1.0\"?>\n<fontconfig>" + dirs + "<cachedir>" + folder.Path().string() +
                         "/cache</cachedir></fontconfig>\n")
        .string();
  };
  // A machine whose only fonts are DejaVu and whose sans-serif is DejaVu Sans.
  const std::string latinConfig = writeConfig(
      "latin.conf", "<dir>" + dejavu.string() +
                        "</dir><alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>");
  Host::FaceLocation latin = Host::LocateTextFace(false, latinConfig);
  EXPECT_EQ(latin.family, "DejaVu Sans");
  EXPECT_FALSE(latin.japanese);
  EXPECT_FALSE(latin.bold);
  Host::FaceLocation bold = Host::LocateTextFace(true, latinConfig);
  EXPECT_EQ(bold.family, "DejaVu Sans");
  // Asking for bold must yield a face flagged bold, which the file name shown on failure lets one
  // check.
  EXPECT_TRUE(bold.bold) << bold.file;  // a real bold face, not the regular one emboldened

  // A configuration that lists no font folder finds no face, and the file comes back empty.
  Host::FaceLocation none = Host::LocateTextFace(false, writeConfig("empty.conf", ""));
  EXPECT_TRUE(none.file.empty());
}

TEST(TextMetrics, CharacterHeightFollowsThePointSize) {
  struct Case {
    int points, pixels;
  };
  // The pixel heights match points times 4/3, rounded: 14 gives 18.67, so 19, 9 gives 12 and 1
  // gives 1. Zero and negative sizes give 0, and INT_MAX stops at 512.
  for (Case c : {Case{14, 19}, Case{9, 12}, Case{12, 16}, Case{1, 1}, Case{0, 0}, Case{-3, 0}, Case{INT_MAX, 512}}) {
    SCOPED_TRACE(c.points);
    Image::TFont font;
    font.size = c.points;
    EXPECT_EQ(Testing::CellHeight(font), c.pixels);
  }
}

TEST(PutText, SolidBrushFillsExactlyTheCell) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    CellInk ink;
    ASSERT_NO_FATAL_FAILURE(DrawInWhiteCell(text, ink));
    // More than 20 fully black pixels show that the glyph was drawn at all.
    EXPECT_GT(ink.black, 20);
    EXPECT_GT(ink.grey, 20);  // antialiased edges, not jagged ones
  }
}

TEST(PutText, BoldCarriesMoreInk) {
  for (const std::string& text : Samples()) {
    SCOPED_TRACE(Host::Utf8FromCp932(text));
    const WeightInk ink = InkByWeight(text);
    // Integer arithmetic: with 100 pixels of regular ink the bound is 120, so bold needs at least
    // 121.
    EXPECT_GT(ink.bold, ink.regular * 6 / 5);
  }
}

}  // namespace

// The pieces the web build cuts the face into (web/cut_face.py, in the build's web/face/) against the
// whole face: every character code page 932 can name, drawn from the first piece that has it (the
// first piece's .notdef when none has), gives the glyph the whole face gives, bitmap, place and
// advance, regular and emboldened as the text code draws them, at the player's size and around it.
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/CodePage.h"

namespace {

constexpr const char* kWholeFace = VESTREL_WEB_FACE;
const std::string kPieceFolder = std::string(VESTREL_BINARY_DIR) + "/web/face";

struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  long advance = 0;
  std::vector<std::uint8_t> coverage;
  bool operator==(const Glyph&) const = default;
};

// The glyph as host/posix/Text.cpp renders it: hinted outline, emboldened by `strength` (26.6).
Glyph Render(FT_Face face, FT_UInt index, FT_Pos strength) {
  Glyph glyph;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = slot->advance.x + strength;
  if (strength > 0) FT_Outline_EmboldenXY(&slot->outline, strength, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(slot->bitmap.width);
  glyph.rows = static_cast<int>(slot->bitmap.rows);
  for (int row = 0; row < glyph.rows; ++row) {
    const unsigned char* line = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
    glyph.coverage.insert(glyph.coverage.end(), line, line + glyph.width);
  }
  return glyph;
}

// Every code point code page 932's single bytes and byte pairs become.
const std::set<char32_t>& Cp932Characters() {
  static std::set<char32_t> characters;
  if (!characters.empty()) return characters;
  for (unsigned first = 0; first < 0x100; ++first) {
    const auto lead = static_cast<unsigned char>(first);
    for (unsigned trail = 0; trail < (Host::IsLeadByte(lead) ? 0x100u : 1u); ++trail) {
      std::string bytes(1, static_cast<char>(lead));
      if (Host::IsLeadByte(lead)) bytes.push_back(static_cast<char>(trail));
      for (char32_t c : Host::CodePointsFromCp932(bytes)) characters.insert(c);
    }
  }
  return characters;
}

class FacePieces : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, kWholeFace, 0, &whole_), 0) << kWholeFace;
    DIR* folder = opendir(kPieceFolder.c_str());
    ASSERT_NE(folder, nullptr) << kPieceFolder << " (the web build cuts the face there)";
    std::vector<std::string> files;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.ends_with(".ttf")) files.push_back(kPieceFolder + "/" + name);
    }
    closedir(folder);
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 1u);
    for (const std::string& file : files) {
      FT_Face piece = nullptr;
      ASSERT_EQ(FT_New_Face(library_, file.c_str(), 0, &piece), 0) << file;
      FT_Select_Charmap(piece, FT_ENCODING_UNICODE);
      pieces_.push_back(piece);
    }
    FT_Select_Charmap(whole_, FT_ENCODING_UNICODE);
  }
  void TearDown() override {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  FT_Library library_ = nullptr;
  FT_Face whole_ = nullptr;
  std::vector<FT_Face> pieces_;
};

// Every character at one em size, regular and emboldened (as Text.cpp emboldens): the glyphs that
// differ, the first few of them reported.
int Differing(FT_Face whole, const std::vector<FT_Face>& pieces, int em) {
  FT_Set_Pixel_Sizes(whole, 0, static_cast<FT_UInt>(em));
  for (FT_Face piece : pieces) FT_Set_Pixel_Sizes(piece, 0, static_cast<FT_UInt>(em));
  const FT_Pos bold = std::max<FT_Pos>(64, (em * 64 / 24 + 32) & ~FT_Pos{63});
  int differing = 0;
  for (char32_t c : Cp932Characters()) {
    FT_Face holder = pieces.front();
    FT_UInt index = 0;
    for (FT_Face piece : pieces) {
      if ((index = FT_Get_Char_Index(piece, c)) != 0) {
        holder = piece;
        break;
      }
    }
    const FT_UInt wholeIndex = FT_Get_Char_Index(whole, c);
    EXPECT_EQ(index == 0, wholeIndex == 0) << "U+" << std::hex << static_cast<unsigned>(c) << " is in the pieces as in the face";
    for (FT_Pos strength : {FT_Pos{0}, bold}) {
      if (!(Render(holder, index, strength) == Render(whole, wholeIndex, strength)) && ++differing <= 5) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << std::dec << " at an em of " << em
                      << (strength > 0 ? " emboldened" : "") << " differs from the whole face's";
      }
    }
  }
  return differing;
}

// The player's text is 19 pixels high, an em of 17 (host/posix/Text.cpp); a smaller and a larger
// size beside it.
TEST_F(FacePieces, DrawEveryCharacterAsTheWholeFaceAtThePlayersSize) {
  for (int em : {12, 17, 24}) EXPECT_EQ(Differing(whole_, pieces_, em), 0) << "glyphs that differ at an em of " << em;
}

// Every size from 6 to 48 pixels: half a minute under Node, so run by hand
// (face_pieces_web_test --gtest_also_run_disabled_tests).
TEST_F(FacePieces, DISABLED_DrawEveryCharacterAsTheWholeFaceAtEverySize) {
  for (int em = 6; em <= 48; ++em) EXPECT_EQ(Differing(whole_, pieces_, em), 0) << "glyphs that differ at an em of " << em;
}

}  // namespace

// host/posix/Text.cpp -- text drawing with FreeType glyphs in the face fontconfig finds, cached.
//
// A face may come cut into pieces of characters (the web page's): each piece is opened as a face of
// its own, and each character is drawn from the first piece that has it; a character that none has
// is the first piece's .notdef glyph, as the whole face would draw it.
//
// Size mapping: a font of s points has the character height h = round(s * 96 / 72) pixels (19 for
// 14 points), and the text cell is h pixels high. The face's ascent plus descent (the OS/2 table's
// Windows metrics, else the horizontal header's) must fit in h: the em is the largest whole
// number of pixels for which it does (17 for IPAPGothic at 19), and the baseline is set so that
// both the ascent and the descent, rounded up, fit in the cell (else at the face's own
// proportion). The cell is as wide as the sum of the glyphs' rounded advances, and glyphs are
// clipped to it, so no antialiased fringe of a descender or of a last letter's overhang leaks out
// of a white box. Bold is the face's own bold, or the regular outline widened by about a
// twenty-fourth of the em (at least one pixel), advance widened to match.
#include "host/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/CodePage.h"
#include "host/posix/Font.h"

namespace Host {
namespace {

// The glyph cache is dropped whole when it would grow past this, so odd input cannot make it grow
// without limit; a frame needs the few dozen glyphs that fit on the picture.
constexpr std::size_t kMaxCachedGlyphs = 4096;
// A string is drawn only as far as the bitmap's right edge, and at most kMaxDrawnCharacters of it
// (glyphs without advance could pile up otherwise), so the glyphs of one string always fit in the
// cache together.
static_assert(kMaxDrawnCharacters <= kMaxCachedGlyphs);
// Code page 932 text is turned into code points this many bytes at a time, as far as it is used.
constexpr std::size_t kDecodeChunkBytes = 256;

// A rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
  int left = 0;  // from the pen to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

struct Face {
  FT_Face face = nullptr;      // the face, or its first piece: the metrics come from it
  std::vector<FT_Face> pieces;  // the other pieces at hand
  bool embolden = false;
  std::int64_t ascentUnits = 0;
  std::int64_t descentUnits = 0;
  int sizedFor = 0;  // the character height the face is set to, 0 for none
  int ascent = 0;    // baseline below the top of the cell, for sizedFor
  FT_Pos strength = 0;  // emboldening, 26.6 pixels, whole pixels only
};

struct TextState {
  FT_Library library = nullptr;
  Face regular;
  Face bold;
  TextFaceInfo info;
  std::unordered_map<std::uint64_t, Glyph> glyphs;  // references stay valid until it is emptied

  TextState();
  ~TextState() {
    if (library != nullptr) FT_Done_FreeType(library);  // also closes the faces
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;
};

// Ascent and descent in font units: the Windows metrics of the OS/2 table bound every glyph the
// face was made for, so they make the cell; the horizontal header is second choice.
void ReadVerticalMetrics(Face& face) {
  FT_Face f = face.face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face.ascentUnits = os2->usWinAscent;
    face.descentUnits = os2->usWinDescent;
  } else if (f->ascender - f->descender > 0) {
    face.ascentUnits = f->ascender;
    face.descentUnits = -f->descender;
  } else {
    face.ascentUnits = f->units_per_EM * 4 / 5;
    face.descentUnits = f->units_per_EM - face.ascentUnits;
  }
}

bool OpenFace(FT_Library library, const FaceLocation& location, Face& face) {
  if (location.file.empty()) return false;
  if (FT_New_Face(library, location.file.c_str(), location.index, &face.face) != 0) {
    face.face = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(face.face) || face.face->units_per_EM == 0) {
    FT_Done_Face(face.face);
    face.face = nullptr;
    return false;
  }
  FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
  ReadVerticalMetrics(face);
  // A piece that cannot be opened leaves its characters to .notdef, as a face without them would.
  for (const std::string& file : location.pieces) {
    FT_Face piece = nullptr;
    if (FT_New_Face(library, file.c_str(), location.index, &piece) != 0) continue;
    FT_Select_Charmap(piece, FT_ENCODING_UNICODE);
    face.pieces.push_back(piece);
  }
  return true;
}

TextState::TextState() {
  if (FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    return;
  }
  FaceLocation regularLocation = LocateTextFace(false);
  if (!OpenFace(library, regularLocation, regular)) return;
  // A usable face always has a name to show, if only its file's.
  info.family = regularLocation.family.empty() ? regularLocation.file : regularLocation.family;
  info.file = regularLocation.file;
  info.japanese = regularLocation.japanese;
  FaceLocation boldLocation = LocateTextFace(true);
  if (boldLocation.bold && OpenFace(library, boldLocation, bold)) return;
  OpenFace(library, regularLocation, bold);
  bold.embolden = true;
}

TextState& State() {
  static TextState state;
  return state;
}

// Sets the face to a character height; false when the face cannot take it. The em is a whole
// number of pixels (hinted TrueType rounds it anyway), the largest whose ascent plus descent fits
// the cell; the baseline goes where both fit, else where the face's proportions put it.
bool SizeFace(Face& face, int height) {
  if (face.face == nullptr) return false;
  if (face.sizedFor == height) return true;
  const std::int64_t units = face.face->units_per_EM;
  const std::int64_t cellUnits = face.ascentUnits + face.descentUnits;
  const std::int64_t em = std::max<std::int64_t>(1, height * units / cellUnits);
  if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(em)) != 0) {
    face.sizedFor = 0;
    return false;
  }
  for (FT_Face piece : face.pieces) FT_Set_Pixel_Sizes(piece, 0, static_cast<FT_UInt>(em));
  const std::int64_t ascentCeil = (em * face.ascentUnits + units - 1) / units;
  const std::int64_t descentCeil = (em * face.descentUnits + units - 1) / units;
  const std::int64_t ascentRound = (height * face.ascentUnits + cellUnits / 2) / cellUnits;
  face.sizedFor = height;
  face.ascent = static_cast<int>(ascentCeil + descentCeil <= height ? ascentCeil : ascentRound);
  face.strength = static_cast<FT_Pos>(std::max<std::int64_t>(64, (em * 64 / 24 + 32) & ~std::int64_t{63}));
  return true;
}

// The face or piece that has the character, and its glyph there: the first piece's .notdef (0)
// when none has it.
FT_Face FaceHolding(const Face& face, char32_t codePoint, FT_UInt& index) {
  index = FT_Get_Char_Index(face.face, codePoint);
  if (index != 0) return face.face;
  for (FT_Face piece : face.pieces) {
    index = FT_Get_Char_Index(piece, codePoint);
    if (index != 0) return piece;
  }
  return face.face;
}

Glyph RenderGlyph(Face& face, char32_t codePoint) {
  Glyph glyph;
  FT_UInt index = 0;
  FT_Face holder = FaceHolding(face, codePoint, index);
  if (FT_Load_Glyph(holder, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = holder->glyph;
  FT_Pos advance = slot->advance.x;
  if (face.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_EmboldenXY(&slot->outline, face.strength, 0);
    advance += face.strength;
  }
  glyph.advance = static_cast<int>((advance + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
  for (int row = 0; row < glyph.rows; ++row) {
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
  }
  return glyph;
}

const Glyph& CachedGlyph(TextState& state, Face& face, char32_t codePoint, int height, bool bold) {
  std::uint64_t key = static_cast<std::uint64_t>(codePoint) | static_cast<std::uint64_t>(height) << 32 |
                      static_cast<std::uint64_t>(bold) << 48;
  auto found = state.glyphs.find(key);
  if (found != state.glyphs.end()) return found->second;
  return state.glyphs.emplace(key, RenderGlyph(face, codePoint)).first->second;
}

// Empties the glyph cache unless `count` more glyphs fit in it.
void MakeRoom(TextState& state, std::size_t count) {
  if (state.glyphs.size() + count > kMaxCachedGlyphs) state.glyphs.clear();
}

// The face for a font, set to its character height; nullptr when there is nothing to draw with.
Face* SizedFace(TextState& state, const Image::TFont& font) {
  Face& face = font.bold ? state.bold : state.regular;
  const int height = CharacterHeight(font.size);
  return height > 0 && SizeFace(face, height) ? &face : nullptr;
}

// Calls visit(codePoint) for the characters of code page 932 text in order while it returns true.
// The text is converted a chunk at a time, each ending between two characters.
template <typename Visit>
void VisitCodePoints(std::string_view text, Visit visit) {
  VisitCharacterChunks(text, kDecodeChunkBytes, [&](std::string_view chunk) {
    for (char32_t codePoint : CodePointsFromCp932(chunk)) {
      if (!visit(codePoint)) return false;
    }
    return true;
  });
}

// Coordinates are 64-bit: no position plus a width can overflow, also where long has 32 bits.
void FillCell(Image::TBitmap& bitmap, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
              Image::TColor colour) {
  std::int64_t left = std::max<std::int64_t>(x, 0);
  std::int64_t right = std::min(x + width, static_cast<std::int64_t>(bitmap.Width()));
  std::int64_t top = std::max<std::int64_t>(y, 0);
  std::int64_t bottom = std::min(y + height, static_cast<std::int64_t>(bitmap.Height()));
  if (left >= right || top >= bottom) return;
  const std::uint8_t pixel[3] = {Image::BlueOf(colour), Image::GreenOf(colour), Image::RedOf(colour)};
  for (std::int64_t row = top; row < bottom; ++row) {
    std::uint8_t* out = bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(row) + 3 * left;
    for (std::int64_t column = left; column < right; ++column, out += 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    }
  }
}

std::uint8_t Blend(std::uint8_t background, std::uint8_t ink, unsigned alpha) {
  return static_cast<std::uint8_t>((background * (255u - alpha) + ink * alpha + 127u) / 255u);
}

// out[i] := Blend(out[i], ink[i], alpha[i]) for count bytes (an alpha of 0 leaves a byte as it is).
void BlendBytes(std::uint8_t* out, const std::uint8_t* alpha, const std::uint8_t* ink, std::size_t count) {
  std::size_t i = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time in 16-bit lanes: the sum is below 2^16, and for every v below 2^16,
  // v / 255 is (v * 0x8081) >> 23, the high half of the product shifted by 7.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(127);
  const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
  const auto blend = [&](__m128i background, __m128i a, __m128i k) {
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(background, _mm_sub_epi16(full, a)),
                                                    _mm_mullo_epi16(k, a)), half);
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, reciprocal), 7);
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i background = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + i));
    const __m128i low = blend(_mm_unpacklo_epi8(background, zero), _mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(k, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(background, zero), _mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(k, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = Blend(out[i], ink[i], alpha[i]);
}

// The part of the bitmap a string may draw in: its text cell, cut to the bitmap.
struct Clip {
  std::int64_t left, top, right, bottom;
};

// Blends a glyph's coverage in the ink colour over the bitmap, its top-left corner at x, y.
void DrawGlyph(Image::TBitmap& bitmap, const Glyph& glyph, std::int64_t x, std::int64_t y, const Clip& clip,
               Image::TColor colour) {
  std::int64_t firstColumn = std::max<std::int64_t>(0, clip.left - x);
  std::int64_t lastColumn = std::min(static_cast<std::int64_t>(glyph.width), clip.right - x);
  std::int64_t firstRow = std::max<std::int64_t>(0, clip.top - y);
  std::int64_t lastRow = std::min(static_cast<std::int64_t>(glyph.rows), clip.bottom - y);
  if (firstColumn >= lastColumn || firstRow >= lastRow) return;
  const std::uint8_t ink[3] = {Image::BlueOf(colour), Image::GreenOf(colour), Image::RedOf(colour)};
  for (std::int64_t row = firstRow; row < lastRow; ++row) {
    const std::uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
    std::uint8_t* out = bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(y + row) + 3 * (x + firstColumn);
    for (std::int64_t column = firstColumn; column < lastColumn; ++column, out += 3) {
      unsigned alpha = coverage[column];
      if (alpha == 0) continue;
      if (alpha == 255) {
        out[0] = ink[0];
        out[1] = ink[1];
        out[2] = ink[2];
      } else {
        out[0] = Blend(out[0], ink[0], alpha);
        out[1] = Blend(out[1], ink[1], alpha);
        out[2] = Blend(out[2], ink[2], alpha);
      }
    }
  }
}

// The glyphs of a string up to the bitmap's right edge, with their pen positions; the cell ends
// where they end, or where the text ends. face is nullptr when there is nothing to draw with.
struct Placed {
  const Glyph* glyph;
  std::int64_t pen;
};
struct Placement {
  Face* face = nullptr;
  std::vector<Placed> glyphs;
  std::int64_t pen = 0;
};

Placement Place(const Image::TFont& font, std::int64_t right, int x, const std::string& text) {
  Placement placement;
  const int height = CharacterHeight(font.size);
  TextState& state = State();
  placement.face = SizedFace(state, font);
  if (placement.face == nullptr) return placement;
  MakeRoom(state, kMaxDrawnCharacters);
  std::int64_t pen = x;
  VisitCodePoints(text, [&](char32_t codePoint) {
    if (pen >= right || placement.glyphs.size() == kMaxDrawnCharacters) return false;
    const Glyph& glyph = CachedGlyph(state, *placement.face, codePoint, height, font.bold);
    placement.glyphs.push_back({&glyph, pen});
    pen = std::min(pen + glyph.advance, x + std::int64_t{kMaxTextWidth});
    return true;
  });
  placement.pen = pen;
  return placement;
}

Clip ClipOf(const Placement& placement, std::int64_t bitmapWidth, std::int64_t bitmapHeight, int x, int y,
            std::int64_t height) {
  return {std::max<std::int64_t>(0, x), std::max<std::int64_t>(0, y), std::min(bitmapWidth, placement.pen),
          std::min(bitmapHeight, static_cast<std::int64_t>(y) + height)};
}

}  // namespace

const TextFaceInfo& TextFace() { return State().info; }

void PutText(Image::TBitmap& bitmap, int x, int y, const std::string& text) {
  const Image::TFont& font = bitmap.Font();
  const Placement placement = Place(font, bitmap.Width(), x, text);
  if (placement.face == nullptr) return;
  const std::int64_t height = CharacterHeight(font.size);
  if (bitmap.Brush().style == Image::TBrushStyle::bsSolid) {
    FillCell(bitmap, x, y, placement.pen - x, height, bitmap.Brush().color);
  }
  const Clip clip = ClipOf(placement, bitmap.Width(), bitmap.Height(), x, y, height);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  const std::int64_t baseline = static_cast<std::int64_t>(y) + placement.face->ascent;
  for (const Placed& p : placement.glyphs) {
    if (p.glyph->rows > 0) {
      DrawGlyph(bitmap, *p.glyph, p.pen + p.glyph->left, baseline - p.glyph->top, clip, font.color);
    }
  }
}

// A laid-out line: the cell cut to the bitmap; its pixels drawn on the brush; per pixel the
// coverage of the first glyph that covers it, and in drawing order the coverage of every further
// glyph over a pixel already covered (blends are rounded one by one, so they are kept apart).
// Each cell row's covered columns are drawn clear as one run of bytes.
struct TTextLayout::Data {
  struct Overlap {
    std::size_t index;  // pixel of the cell, row by row
    std::uint8_t alpha;
  };
  struct Span {
    int first = 0, last = 0;  // the covered columns of a cell row: first to last - 1
  };
  int bitmapWidth = 0, bitmapHeight = 0;
  Image::BlitArea cell;
  std::uint8_t ink[3] = {};
  std::vector<std::uint8_t> brushed;
  std::vector<std::uint8_t> alphas;  // the first coverage, once per byte of each pixel
  std::vector<std::uint8_t> inks;    // the ink's bytes, a cell row's worth
  std::vector<Overlap> overlaps;
  std::vector<Span> spans;
};

TTextLayout LayOutText(const Image::TFont& font, Image::TColor brush, int bitmapWidth, int bitmapHeight, int x, int y,
                       const std::string& text) {
  TTextLayout layout;
  const Placement placement = Place(font, bitmapWidth, x, text);
  if (placement.face == nullptr) return layout;
  const Clip clip = ClipOf(placement, bitmapWidth, bitmapHeight, x, y, CharacterHeight(font.size));
  if (clip.left >= clip.right || clip.top >= clip.bottom) return layout;

  auto data = std::make_shared<TTextLayout::Data>();
  data->bitmapWidth = bitmapWidth;
  data->bitmapHeight = bitmapHeight;
  const int left = static_cast<int>(clip.left), top = static_cast<int>(clip.top);
  const int width = static_cast<int>(clip.right - clip.left), height = static_cast<int>(clip.bottom - clip.top);
  data->cell = {left, top, left, top, width, height};
  data->ink[0] = Image::BlueOf(font.color);
  data->ink[1] = Image::GreenOf(font.color);
  data->ink[2] = Image::RedOf(font.color);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> coverage(pixels, 0);
  data->brushed.resize(3 * pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    data->brushed[3 * i] = Image::BlueOf(brush);
    data->brushed[3 * i + 1] = Image::GreenOf(brush);
    data->brushed[3 * i + 2] = Image::RedOf(brush);
  }
  data->spans.assign(static_cast<std::size_t>(height), TTextLayout::Data::Span{width, 0});

  // The glyphs in PutText's order, clipped as it clips them.
  const std::int64_t baseline = static_cast<std::int64_t>(y) + placement.face->ascent;
  for (const Placed& p : placement.glyphs) {
    const Glyph& glyph = *p.glyph;
    const std::int64_t gx = p.pen + glyph.left, gy = baseline - glyph.top;
    const std::int64_t firstColumn = std::max<std::int64_t>(0, clip.left - gx);
    const std::int64_t lastColumn = std::min<std::int64_t>(glyph.width, clip.right - gx);
    const std::int64_t firstRow = std::max<std::int64_t>(0, clip.top - gy);
    const std::int64_t lastRow = std::min<std::int64_t>(glyph.rows, clip.bottom - gy);
    for (std::int64_t row = firstRow; row < lastRow; ++row) {
      const std::int64_t cellRow = gy + row - clip.top;
      TTextLayout::Data::Span& span = data->spans[static_cast<std::size_t>(cellRow)];
      for (std::int64_t column = firstColumn; column < lastColumn; ++column) {
        const std::uint8_t alpha = glyph.coverage[static_cast<std::size_t>(row * glyph.width + column)];
        if (alpha == 0) continue;
        const std::int64_t cellColumn = gx + column - clip.left;
        const auto index = static_cast<std::size_t>(cellRow * width + cellColumn);
        if (coverage[index] == 0) {
          coverage[index] = alpha;
        } else {
          data->overlaps.push_back({index, alpha});
        }
        span.first = std::min(span.first, static_cast<int>(cellColumn));
        span.last = std::max(span.last, static_cast<int>(cellColumn) + 1);
        for (int channel = 0; channel < 3; ++channel) {
          std::uint8_t& out = data->brushed[3 * index + static_cast<std::size_t>(channel)];
          out = Blend(out, data->ink[channel], alpha);
        }
      }
    }
  }
  data->alphas.resize(3 * pixels);
  for (std::size_t i = 0; i < 3 * pixels; ++i) data->alphas[i] = coverage[i / 3];
  data->inks.resize(3 * static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < data->inks.size(); ++i) data->inks[i] = data->ink[i % 3];
  layout.data_ = std::move(data);
  return layout;
}

void TTextLayout::Draw(Image::TBitmap& bitmap, Image::TBrushStyle brush) const {
  if (!data_ || bitmap.Width() != data_->bitmapWidth || bitmap.Height() != data_->bitmapHeight) return;
  const Data& data = *data_;
  const Image::BlitArea& cell = data.cell;
  const auto rowBytes = 3 * static_cast<std::size_t>(cell.width);
  const auto rowAt = [&](int row) {
    return bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(cell.y + row) + 3 * static_cast<std::size_t>(cell.x);
  };
  if (brush == Image::TBrushStyle::bsSolid) {
    for (int row = 0; row < cell.height; ++row) {
      std::memcpy(rowAt(row), data.brushed.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
    }
    return;
  }
  for (int row = 0; row < cell.height; ++row) {
    const Data::Span span = data.spans[static_cast<std::size_t>(row)];
    if (span.first >= span.last) continue;
    const std::size_t first = 3 * static_cast<std::size_t>(span.first);
    BlendBytes(rowAt(row) + first, data.alphas.data() + rowBytes * static_cast<std::size_t>(row) + first,
               data.inks.data() + first, 3 * static_cast<std::size_t>(span.last - span.first));
  }
  for (const Data::Overlap& overlap : data.overlaps) {
    const auto row = static_cast<int>(overlap.index / static_cast<std::size_t>(cell.width));
    std::uint8_t* out = rowAt(row) + 3 * (overlap.index % static_cast<std::size_t>(cell.width));
    for (int channel = 0; channel < 3; ++channel) out[channel] = Blend(out[channel], data.ink[channel], overlap.alpha);
  }
}

Image::BlitArea TTextLayout::Cell() const { return data_ ? data_->cell : Image::BlitArea(); }

int TextWidth(const Image::TFont& font, std::string_view text, int limit) {
  const int height = CharacterHeight(font.size);
  TextState& state = State();
  Face* face = SizedFace(state, font);
  if (face == nullptr) return 0;
  const std::int64_t most = std::min(limit, kMaxTextWidth);
  std::int64_t width = 0;
  VisitCodePoints(text, [&](char32_t codePoint) {
    MakeRoom(state, 1);  // only the advance is kept from here, so the cache may be emptied
    width = std::min<std::int64_t>(width + CachedGlyph(state, *face, codePoint, height, font.bold).advance, kMaxTextWidth);
    return width <= most;
  });
  return static_cast<int>(width);
}

}  // namespace Host

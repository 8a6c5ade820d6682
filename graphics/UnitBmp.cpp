// graphics/UnitBmp.cpp -- the stage: screen, picture and page surfaces, page composition, the dissolve frame.
#include "graphics/UnitBmp.h"

#include <array>
#include <cstring>

#include "host/Application.h"
#include "host/BmpReader.h"
#include "host/Random.h"
#include "host/Text.h"
#include "page/UnitCommon.h"

namespace UnitBmp {
namespace {

struct Stage {
  Host::TBitmap screen, cg, page;
  MyCg::RowTable screenRows, cgRows, pageRows;
  int composeCount = 0;
  std::string pictureName;
};
Stage stage;

// The dissolve draws three numbers per inner pixel: r = RandomBelow(2), then dy and dx from
// RandomBelow(3). With the generator s' = a s + c, the three seeds of a pixel whose draws start
// from s are s1 = a s + c, s2 = a^2 s + c (a + 1) and s3 = a^3 s + c (a^2 + a + 1), and the next
// pixel starts from s3. So the j-th seed of a row, from the row's first seed s0, is
// a^j s0 + c (a^(j-1) + ... + 1): with those pairs tabled once for the 3 x 598 draws of a row,
// every pixel's numbers follow from s0 without a chain of dependent multiplications, and a row's
// draws are computed as one vectorisable batch before its pixels are copied in order.
constexpr int kInnerWidth = kStageWidth - 2;
constexpr int kDrawsPerRow = 3 * kInnerWidth;
// RandomBelow(3) of a seed s is floor(3 s / 2^32): 0 up to this bound, 1 up to the next, else 2.
constexpr std::uint32_t kThirdBound = 0x55555555u;     // largest s with 3 s < 2^32
constexpr std::uint32_t kTwoThirdsBound = 0xAAAAAAAAu;  // largest s with 3 s < 2^33

// Draw d (0 r, 1 dy, 2 dx) of inner pixel k of a row uses seed 3 k + d + 1 of the row, which is
// multiplier[d][k] * s0 + increment[d][k].
struct JumpTable {
  std::array<std::uint32_t, kInnerWidth> multiplier[3]{};
  std::array<std::uint32_t, kInnerWidth> increment[3]{};
  std::uint32_t rowMultiplier = 1u;  // the whole row, to the next row's first seed
  std::uint32_t rowIncrement = 0u;
};

constexpr JumpTable MakeJumpTable() {
  JumpTable table;
  std::uint32_t multiplier = 1u, increment = 0u;
  for (int j = 0; j < kDrawsPerRow; ++j) {
    multiplier *= Host::kRandomMultiplier;
    increment = increment * Host::kRandomMultiplier + 1u;
    table.multiplier[j % 3][static_cast<std::size_t>(j / 3)] = multiplier;
    table.increment[j % 3][static_cast<std::size_t>(j / 3)] = increment;
  }
  table.rowMultiplier = multiplier;
  table.rowIncrement = increment;
  return table;
}
constexpr JumpTable kJump = MakeJumpTable();

static_assert(kJump.multiplier[2][1] * 7u + kJump.increment[2][1] ==
              Host::NextRandomSeed(Host::NextRandomSeed(Host::NextRandomSeed(Host::NextRandomSeed(
                  Host::NextRandomSeed(Host::NextRandomSeed(7u)))))));

// Draws one row's numbers from the row's first seed: per inner pixel, which of 18 neighbours its
// colour comes from, numbered (r * 3 + dy + 1) * 3 + dx + 1. On x86-64 with GCC a second copy is
// compiled for AVX2 (eight lanes and a native 32-bit multiply) and picked at load time; Windows
// executables have no such load-time choice, so there the one plain copy serves (same numbers).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
__attribute__((target_clones("avx2", "default")))
#endif
void DrawRowNeighbours(std::uint32_t seed, std::uint8_t* neighbour) {
  for (std::size_t k = 0; k < kInnerWidth; ++k) {
    std::uint32_t s1 = kJump.multiplier[0][k] * seed + kJump.increment[0][k];
    std::uint32_t s2 = kJump.multiplier[1][k] * seed + kJump.increment[1][k];
    std::uint32_t s3 = kJump.multiplier[2][k] * seed + kJump.increment[2][k];
    std::uint32_t fromPage = s1 >> 31;
    std::uint32_t dy = static_cast<std::uint32_t>(s2 > kThirdBound) + static_cast<std::uint32_t>(s2 > kTwoThirdsBound);
    std::uint32_t dx = static_cast<std::uint32_t>(s3 > kThirdBound) + static_cast<std::uint32_t>(s3 > kTwoThirdsBound);
    neighbour[k] = static_cast<std::uint8_t>((fromPage * 3 + dy) * 3 + dx);
  }
}

// True when a surface is 600 x 400 and its row table is its own, so the dissolve stays inside it.
bool SurfaceReady(Host::TBitmap& bitmap, const MyCg::RowTable& rows) {
  return bitmap.Width() == kStageWidth && bitmap.Height() == kStageHeight && rows.size() == kStageHeight &&
         rows.front() == Host::RowAddress(bitmap, 0) && rows.back() == Host::RowAddress(bitmap, kStageHeight - 1);
}

// The dissolve needs both surfaces: before CreateStageSurfaces and after FreeStageSurfaces a frame
// changes nothing.
bool StageReady() { return SurfaceReady(stage.screen, stage.screenRows) && SurfaceReady(stage.page, stage.pageRows); }

}  // namespace

void CreateStageSurfaces() {
  stage.screen = Host::TBitmap();
  stage.cg = Host::TBitmap();
  stage.page = Host::TBitmap();
  MyCg::FillSurface(stage.screen, stage.screenRows, kStageWidth, Host::RGB(0, 0, 0), kStageHeight);
  MyCg::ResizeSurface(stage.cg, stage.cgRows, kStageWidth, kStageHeight);
  MyCg::ResizeSurface(stage.page, stage.pageRows, kStageWidth, kStageHeight);
  stage.composeCount = 0;
  stage.pictureName.clear();
}

void FreeStageSurfaces() {
  // The row tables would point into freed pixels, so they go with their bitmaps.
  stage.screen = Host::TBitmap();
  stage.screenRows.clear();
  stage.cg = Host::TBitmap();
  stage.cgRows.clear();
  stage.page = Host::TBitmap();
  stage.pageRows.clear();
}

void ShowCg(const std::string& name) {
  Host::LoadBitmapFile(stage.cg, "dat\\" + name);  // on error the picture is left as it was
  MyCg::ResizeSurface(stage.cg, stage.cgRows, kStageWidth, kStageHeight);
  stage.pictureName = name;
  ComposePage();
}

void ComposePage() {
  MyCg::CopySurface(stage.page, stage.cg, Host::TRasterOp::SRCCOPY);
  DrawTextLines(stage.page, TextMode::boxed);
  ++stage.composeCount;
}

void DrawTextLines(Host::TBitmap& surface, TextMode mode) {
  if (mode == TextMode::boxed) {
    surface.SetBrushColor(Host::RGB(255, 255, 255));
  } else {
    surface.SetBrushStyle(Host::TBrushStyle::bsClear);
  }
  surface.Font() = TextFont();
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  for (int i = 0; i < text.count && i < UnitCommon::kMaxTextLines; ++i) {
    Host::PutText(surface, kTextLeft, kTextTop + kTextLineStep * i, text.lines[static_cast<std::size_t>(i)]);
  }
}

Host::TFont TextFont() {
  constexpr int kTextPoints = 14;
  Host::TFont font;
  font.size = kTextPoints;
  font.bold = true;
  font.color = Host::RGB(0, 0, 0);
  return font;
}

void RenderFrame() {
  DrawTextLines(stage.screen, TextMode::boxed);
  DissolveStep();
  DrawTextLines(stage.screen, TextMode::clear);
  Host::BitBlt(Host::PaintBox(), 0, 0, kStageWidth, kStageHeight, stage.screen, 0, 0, Host::TRasterOp::SRCCOPY);
}

void DissolveStep() {
  if (!StageReady()) return;
  constexpr int kLeftNeighbour = 3;  // r = 0, dy = 0, dx = -1: the pixel just written
  std::array<std::uint8_t, kInnerWidth> neighbour;
  // The new row is built here and copied back once it is whole, so the row keeps its old pixels
  // for the neighbours that have not been rewritten yet. Its pixels are written four bytes at a
  // time (the fourth is overwritten by the next pixel), hence the spare bytes.
  std::array<std::uint8_t, 3 * kStageWidth + 4> row;
  std::uint32_t seed = Host::RandomSeed();
  for (int y = 1; y < kStageHeight - 1; ++y) {
    DrawRowNeighbours(seed, neighbour.data());
    seed = kJump.rowMultiplier * seed + kJump.rowIncrement;

    // Neighbour n of pixel x lies at from[n] + 3 (x - 1): the rows above, at and below y of the
    // screen, then of the page, each one column to the left, at, and to the right. The row above
    // is already final; the pixel to the left has its new colour only in the row being built.
    const std::size_t above = static_cast<std::size_t>(y - 1);
    const std::uint8_t* rows[6] = {stage.screenRows[above], stage.screenRows[above + 1], stage.screenRows[above + 2],
                                   stage.pageRows[above],   stage.pageRows[above + 1],   stage.pageRows[above + 2]};
    const std::uint8_t* from[18];
    for (int n = 0; n < 18; ++n) from[n] = rows[n / 3] + 3 * (n % 3);
    from[kLeftNeighbour] = row.data();
    std::memcpy(row.data(), rows[1], 3);  // the border pixel, left of the first inner one

    // A four-byte read stays inside its source row up to x = 597 (source column 598 at most);
    // the last pixel is copied with three. The left neighbour is read from the row being built,
    // overlapping the bytes written, hence memmove.
    for (std::size_t x = 1; x < kInnerWidth; ++x) {
      std::memmove(row.data() + 3 * x, from[neighbour[x - 1]] + 3 * (x - 1), 4);
    }
    std::memmove(row.data() + 3 * kInnerWidth, from[neighbour[kInnerWidth - 1]] + 3 * (kInnerWidth - 1), 3);
    std::memcpy(stage.screenRows[static_cast<std::size_t>(y)] + 3, row.data() + 3, 3 * kInnerWidth);
  }
  Host::SetRandomSeed(seed);
}

Host::TBitmap& ScreenSurface() { return stage.screen; }
Host::TBitmap& CgSurface() { return stage.cg; }
Host::TBitmap& PageSurface() { return stage.page; }
MyCg::RowTable& ScreenRows() { return stage.screenRows; }
MyCg::RowTable& PageRows() { return stage.pageRows; }
int ComposeCount() { return stage.composeCount; }
const std::string& CurrentPictureName() { return stage.pictureName; }

}  // namespace UnitBmp

// graphics/UnitBmp.cpp -- the stage: screen, picture and page surfaces, page composition, the dissolve frame.
#include "graphics/UnitBmp.h"

#include <array>
#include <cstring>

#include "host/Application.h"
#include "host/Random.h"
#include "story/UnitCommon.h"

namespace UnitBmp {
namespace {

constexpr int kStageWidth = 600;
constexpr int kStageHeight = 400;
constexpr int kTextLeft = 50;
constexpr int kTextTop = 300;
constexpr int kTextLineStep = 20;
constexpr int kTextPoints = 14;

struct Stage {
  Host::TBitmap screen, cg, page;
  MyCg::RowTable screenRows, cgRows, pageRows;
  int composeCount = 0;
  std::string pictureName;
};
Stage stage;

// The dissolve draws three numbers per inner pixel: r = RandomBelow(2), then dy and dx from
// RandomBelow(3). With the generator s' = a s + c, a pixel whose draws start from seed s sees
//   s1 = a s + c,  s2 = a^2 s + c (a + 1),  s3 = a^3 s + c (a^2 + a + 1),
// and the next pixel starts from s3; pixel k of a row starts from A_k s0 + C_k, where (A_k, C_k)
// is the three-draw step applied k times. With the powers tabled once, every pixel's numbers
// follow from the row's first seed without a chain of dependent multiplications, so a row's
// draws are computed as one vectorisable batch before its pixels are copied in order.
constexpr int kInnerWidth = kStageWidth - 2;
constexpr std::uint32_t kA1 = Host::kRandomMultiplier;
constexpr std::uint32_t kC1 = 1u;
constexpr std::uint32_t kA2 = kA1 * kA1;
constexpr std::uint32_t kC2 = kA1 * kC1 + kC1;
constexpr std::uint32_t kA3 = kA2 * kA1;
constexpr std::uint32_t kC3 = kA1 * kC2 + kC1;
// RandomBelow(3) of a seed s is floor(3 s / 2^32): 0 up to this bound, 1 up to the next, else 2.
constexpr std::uint32_t kThirdBound = 0x55555555u;     // largest s with 3 s < 2^32
constexpr std::uint32_t kTwoThirdsBound = 0xAAAAAAAAu;  // largest s with 3 s < 2^33

struct JumpTable {
  std::array<std::uint32_t, kInnerWidth + 1> multiplier{};
  std::array<std::uint32_t, kInnerWidth + 1> increment{};
};

constexpr JumpTable MakeJumpTable() {
  JumpTable table;
  table.multiplier[0] = 1u;
  table.increment[0] = 0u;
  for (int k = 1; k <= kInnerWidth; ++k) {
    table.multiplier[k] = table.multiplier[k - 1] * kA3;
    table.increment[k] = table.increment[k - 1] * kA3 + kC3;
  }
  return table;
}
constexpr JumpTable kJump = MakeJumpTable();

static_assert(Host::NextRandomSeed(Host::NextRandomSeed(7u)) == kA2 * 7u + kC2);
static_assert(Host::NextRandomSeed(Host::NextRandomSeed(Host::NextRandomSeed(7u))) == kA3 * 7u + kC3);

bool StageReady() {
  return stage.screen.Width() == kStageWidth && stage.screen.Height() == kStageHeight &&
         stage.page.Width() == kStageWidth && stage.page.Height() == kStageHeight &&
         stage.screenRows.size() == kStageHeight && stage.pageRows.size() == kStageHeight;
}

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
  Host::TFont& font = surface.Font();
  font.size = kTextPoints;
  font.bold = true;
  font.color = Host::RGB(0, 0, 0);
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  for (int i = 0; i < text.count && i < UnitCommon::kMaxTextLines; ++i) {
    Host::PutText(surface, kTextLeft, kTextTop + kTextLineStep * i, text.lines[static_cast<std::size_t>(i)]);
  }
}

void RenderFrame() {
  DrawTextLines(stage.screen, TextMode::boxed);
  DissolveStep();
  DrawTextLines(stage.screen, TextMode::clear);
  Host::BitBlt(Host::PaintBox(), 0, 0, kStageWidth, kStageHeight, stage.screen, 0, 0, Host::TRasterOp::SRCCOPY);
}

void DissolveStep() {
  if (!StageReady()) return;
  // Per inner pixel: which of the six rows around it the colour comes from (r * 3 + dy + 1) and
  // which of the three columns (dx + 1).
  std::array<std::uint8_t, kInnerWidth> rowChoice;
  std::array<std::uint8_t, kInnerWidth> columnChoice;
  std::uint32_t seed = Host::RandomSeed();
  for (int y = 1; y < kStageHeight - 1; ++y) {
    for (int k = 0; k < kInnerWidth; ++k) {
      std::uint32_t start = kJump.multiplier[k] * seed + kJump.increment[k];
      std::uint32_t s1 = kA1 * start + kC1;
      std::uint32_t s2 = kA2 * start + kC2;
      std::uint32_t s3 = kA3 * start + kC3;
      std::uint32_t fromPage = s1 >> 31;
      std::uint32_t dy = static_cast<std::uint32_t>(s2 > kThirdBound) + static_cast<std::uint32_t>(s2 > kTwoThirdsBound);
      std::uint32_t dx = static_cast<std::uint32_t>(s3 > kThirdBound) + static_cast<std::uint32_t>(s3 > kTwoThirdsBound);
      rowChoice[k] = static_cast<std::uint8_t>(fromPage * 3 + dy);
      columnChoice[k] = static_cast<std::uint8_t>(dx);
    }
    seed = kJump.multiplier[kInnerWidth] * seed + kJump.increment[kInnerWidth];

    // Copied in order and in place: a screen pixel above or to the left has already been written
    // in this pass, exactly as the pixel-by-pixel walk sees it.
    const std::size_t above = static_cast<std::size_t>(y - 1);
    std::uint8_t* const sources[6] = {stage.screenRows[above], stage.screenRows[above + 1],
                                      stage.screenRows[above + 2], stage.pageRows[above],
                                      stage.pageRows[above + 1], stage.pageRows[above + 2]};
    std::uint8_t* out = stage.screenRows[static_cast<std::size_t>(y)] + 3;
    for (int k = 0; k < kInnerWidth; ++k, out += 3) {
      // Column x = k + 1, source column x + dx - 1 = k + columnChoice.
      const std::uint8_t* from = sources[rowChoice[k]] + 3 * (k + columnChoice[k]);
      std::memmove(out, from, 3);
    }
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

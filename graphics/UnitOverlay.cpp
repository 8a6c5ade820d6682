// graphics/UnitOverlay.cpp -- what the reader's features draw over the screen.
#include "graphics/UnitOverlay.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/UnitBmp.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"

namespace UnitOverlay {
namespace {

// The marks in the picture's top-right corner, each on a dark plate: "▶▶" while pages turn by
// themselves, and left of it a speaker while they are read aloud.
constexpr int kMarkWidth = 26, kMarkHeight = 16, kMarkMargin = 8, kMarkGap = 4;

// A mark's pixels: white where shape(x, y) says, on dark grey.
template <typename Shape>
Image::TBitmap MarkPicture(Shape shape) {
  Image::TBitmap mark;
  mark.SetSize(kMarkWidth, kMarkHeight);
  for (int y = 0; y < kMarkHeight; ++y) {
    std::uint8_t* row = Image::RowAddress(mark, y);
    for (int x = 0; x < kMarkWidth; ++x) {
      const std::uint8_t level = shape(x, y) ? 255 : 40;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = level;
    }
  }
  return mark;
}

// Two triangles pointing right, 10 rows high, from columns 5 and 13.
bool AutoShape(int x, int y) {
  const int r = y - 3, half = std::min(r, 9 - r);
  return r >= 0 && r <= 9 && ((x >= 5 && x <= 5 + half) || (x >= 13 && x <= 13 + half));
}

// A speaker (a box and its cone) with two waves around the cone's mouth. Distances are in quarter
// pixels squared, from the middle of the mouth.
bool AloudShape(int x, int y) {
  const int fromMiddle = std::abs(2 * y - (kMarkHeight - 1));  // twice the distance from the middle row
  const bool box = x >= 5 && x <= 7 && fromMiddle <= 5;
  const bool cone = x >= 8 && x <= 12 && fromMiddle <= 5 + 2 * (x - 8);
  const int dx = x - 10;
  const int distance = 4 * dx * dx + fromMiddle * fromMiddle;
  return box || cone || (dx >= 4 && distance >= 100 && distance <= 160) || (dx >= 6 && distance >= 256 && distance <= 360);
}

}  // namespace

void ShowMarks(bool autoTurning, bool readingAloud) {
  static const Image::TBitmap kAutoMark = MarkPicture(AutoShape);
  static const Image::TBitmap kAloudMark = MarkPicture(AloudShape);
  const int right = Runtime::kPictureWidth - kMarkWidth - kMarkMargin;
  if (autoTurning) Runtime::BitBlt(Runtime::PaintBox(), right, kMarkMargin, kMarkWidth, kMarkHeight, kAutoMark, 0, 0);
  if (readingAloud) {
    Runtime::BitBlt(Runtime::PaintBox(), right - kMarkWidth - kMarkGap, kMarkMargin, kMarkWidth, kMarkHeight, kAloudMark,
                    0, 0);
  }
}

Image::TBitmap DimmedPicture(int dimming) {
  // Each byte through a table: GCC 12 for 32-bit Windows vectorises the plain product wrongly (three
  // bytes in four came out one too bright).
  std::array<std::uint8_t, 256> dimmed{};
  for (int level = 0; level < 256; ++level) {
    dimmed[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level * dimming / 256);
  }
  Image::TBitmap picture = UnitBmp::CgSurface();
  std::uint8_t* pixels = picture.Pixels();
  const std::size_t bytes = picture.Stride() * static_cast<std::size_t>(picture.Height());
  for (std::size_t i = 0; i < bytes; ++i) pixels[i] = dimmed[pixels[i]];
  return picture;
}

void FillRectangle(Image::TBitmap& bitmap, int left, int top, int width, int height, Image::TColor colour) {
  const int right = std::min(left + width, bitmap.Width()), bottom = std::min(top + height, bitmap.Height());
  for (int y = std::max(top, 0); y < bottom; ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int x = std::max(left, 0); x < right; ++x) {
      row[3 * x] = Image::BlueOf(colour);
      row[3 * x + 1] = Image::GreenOf(colour);
      row[3 * x + 2] = Image::RedOf(colour);
    }
  }
}

void ShowOverScreen(const Image::TBitmap& page) {
  Runtime::BitBlt(Runtime::PaintBox(), 0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight, page, 0, 0);
}

}  // namespace UnitOverlay

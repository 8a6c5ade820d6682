// Pixel surfaces: row tables, resizing that keeps the picture top-left, filling, block copies.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "graphics/MyCg.h"
#include "image/Bitmap.h"

namespace {

using Image::TBitmap;
using MyCg::RowTable;

// The fill value for area that resizing adds. Pattern can never produce it, because Pattern's blue
// byte is always even.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The colour at x, y as 0xRRGGBB, read through the row table.
std::uint32_t PixelAt(const RowTable& rows, int x, int y) {
  // Pixels are three bytes stored blue, green, red, so p[0] is blue. The bytes 0x56, 0x34, 0x12
  // read back as 0x123456.
  const std::uint8_t* p = rows[static_cast<std::size_t>(y)] + 3 * x;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

void SetPixel(TBitmap& bitmap, int x, int y, std::uint32_t colour) {
  // Writes through the bitmap's own row address, not a RowTable, so painting does not rely on the
  // tables under test.
  std::uint8_t* p = Image::RowAddress(bitmap, y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(colour);
  p[1] = static_cast<std::uint8_t>(colour >> 8);
  p[2] = static_cast<std::uint8_t>(colour >> 16);
}

// A colour that tells where a pixel came from, for x and y below 2048; never white (blue is even).
std::uint32_t Pattern(int x, int y) {
  auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
  // The low eight bits of x go to red and of y to green, and their next three bits go into blue.
  // For example, Pattern(300, 5) = 0x2C << 16 | 5 << 8 | 1 << 4 = 0x2C0510.
  return (ux & 0xFF) << 16 | (uy & 0xFF) << 8 | (ux >> 8 & 7) << 4 | (uy >> 8 & 7) << 1;
}

void Paint(TBitmap& bitmap, int width, int height) {
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(bitmap, x, y, Pattern(x, y));
  }
}

TEST(Surfaces, ResizeBuildsOneAddressPerRow) {
  struct Case {
    int width, height;
    std::size_t stride;
  };
  // The stride is the byte gap between rows: three bytes per pixel, rounded up to a multiple of
  // four. For example, 601 × 3 = 1803 becomes 1804, and 1 × 3 = 3 becomes 4. The 0 × 0 case has no
  // rows, so it checks only the empty table.
  const Case cases[] = {{600, 400, 1800}, {601, 3, 1804}, {1, 2, 4}, {2, 2, 8}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TBitmap bitmap;
    RowTable rows;
    MyCg::ResizeSurface(bitmap, rows, c.width, c.height);
    EXPECT_EQ(bitmap.PixelFormat(), Image::TPixelFormat::pf24bit);
    // ASSERT because the loop below indexes rows up to height.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
      EXPECT_EQ(rows[static_cast<std::size_t>(y)], Image::RowAddress(bitmap, y));
      if (y > 0) {
        const std::uint8_t* above = rows[static_cast<std::size_t>(y - 1)];
        // The difference is cast to size_t, so rows stored bottom-up would give a huge value and
        // fail. Rows must ascend in memory.
        EXPECT_EQ(static_cast<std::size_t>(rows[static_cast<std::size_t>(y)] - above), c.stride);
      }
    }
  }
}

TEST(Surfaces, ResizeKeepsThePictureTopLeftAndFillsNewAreaWhite) {
  struct Case {
    const char* name;
    int fromWidth, fromHeight, toWidth, toHeight;
  };
  const Case cases[] = {
      {"new bitmap", 0, 0, 600, 400},
      {"enlarged", 3, 2, 5, 4},
      {"shrunk", 5, 4, 2, 3},
      {"narrower and taller", 4, 2, 2, 5},
      {"same size", 4, 3, 4, 3},
      {"larger picture cut to the stage", 640, 480, 600, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    Paint(bitmap, c.fromWidth, c.fromHeight);
    RowTable rows;
    MyCg::ResizeSurface(bitmap, rows, c.toWidth, c.toHeight);
    ASSERT_EQ(bitmap.Width(), c.toWidth);
    ASSERT_EQ(bitmap.Height(), c.toHeight);
    // Mismatches are counted, not asserted one by one, so a bad 600 × 400 surface gives one
    // failure line.
    int wrong = 0;
    for (int y = 0; y < c.toHeight; ++y) {
      for (int x = 0; x < c.toWidth; ++x) {
        // A pixel keeps its colour only inside both the old size and the new size. For "narrower
        // and taller" (4 × 2 to 2 × 5), rows 0–1 keep columns 0–1 and rows 2–4 turn white.
        bool kept = x < c.fromWidth && y < c.fromHeight;
        if (PixelAt(rows, x, y) != (kept ? Pattern(x, y) : kWhite)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Surfaces, SettingTheCurrentSizeKeepsTheRows) {
  TBitmap bitmap;
  Paint(bitmap, 3, 2);
  const std::uint8_t* before = Image::RowAddress(bitmap, 0);
  bitmap.SetWidth(3);
  bitmap.SetHeight(2);
  // An unchanged size must not reallocate, or row tables built earlier would point at freed rows.
  EXPECT_EQ(Image::RowAddress(bitmap, 0), before);
}

TEST(Surfaces, FillSurfaceResizesAndWritesEveryPixel) {
  struct Case {
    const char* name;
    Image::TColor colour;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"black", Image::RGB(0, 0, 0), 0x000000},
      {"channels land blue, green, red", Image::RGB(0x12, 0x34, 0x56), 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    // Starting at 700 × 10 makes the fill both narrow and heighten the bitmap, and cover an old
    // picture.
    Paint(bitmap, 700, 10);
    RowTable rows;
    MyCg::FillSurface(bitmap, rows, 600, c.colour, 400);
    ASSERT_EQ(rows.size(), 400u);
    int wrong = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 600; ++x) wrong += PixelAt(rows, x, y) != c.expected;
    }
    EXPECT_EQ(wrong, 0);
    // 0x56 & 0x123456 = 0x56, the blue channel, and black gives 0.
    EXPECT_EQ(rows[0][0], 0x56 & c.expected);  // blue byte first
  }
}

TEST(Surfaces, CopySurfaceCopiesTheWholeSourceClippedToTheDestination) {
  TBitmap source, dest;
  Paint(source, 5, 2);
  RowTable rows;
  // The source is 5 × 2 and the destination 3 × 3, so only a 3 × 2 block is copied. Row 2 stays
  // black, the expected 0.
  MyCg::FillSurface(dest, rows, 3, Image::RGB(0, 0, 0), 3);
  MyCg::CopySurface(dest, source, Image::TRasterOp::SRCCOPY);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(PixelAt(rows, x, y), y < 2 ? Pattern(x, y) : 0u);
    }
  }
}

// BitBlt against a model: dest pixel (dx, dy) takes source (sx + dx - x, sy + dy - y) when both
// lie inside their bitmaps and inside the rectangle; every other pixel stays as it was.
TEST(BitBlt, ClipsAgainstBothBitmaps) {
  struct Case {
    const char* name;
    int x, y, width, height, sx, sy;
  };
  const Case cases[] = {
      {"inside", 1, 1, 2, 2, 0, 0},
      {"negative destination origin", -2, -1, 4, 3, 0, 0},
      {"negative source origin", 0, 0, 4, 4, -1, -2},
      {"overhanging right and bottom", 3, 2, 10, 10, 0, 0},
      {"source overhang", 0, 0, 10, 10, 3, 3},
      {"entirely outside", 5, 0, 2, 2, 0, 0},
      {"zero width", 0, 0, 0, 3, 0, 0},
      {"negative height", 0, 0, 3, -3, 0, 0},
      {"huge rectangle", 0, 0, INT_MAX, INT_MAX, 0, 0},
      {"extreme origins", INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN},
      {"extreme negative source", 1, 1, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
  };
  constexpr int kDestWidth = 5, kDestHeight = 4, kSourceWidth = 4, kSourceHeight = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap source, dest;
    Paint(source, kSourceWidth, kSourceHeight);
    RowTable rows;
    MyCg::FillSurface(dest, rows, kDestWidth, Image::RGB(0, 0, 0), kDestHeight);
    Image::BitBlt(dest, c.x, c.y, c.width, c.height, source, c.sx, c.sy);
    for (int dy = 0; dy < kDestHeight; ++dy) {
      for (int dx = 0; dx < kDestWidth; ++dx) {
        // 64-bit arithmetic keeps the model from overflowing on INT_MIN and INT_MAX origins. For
        // "extreme origins", fx = INT_MAX + dx − INT_MIN lies far outside the source.
        std::int64_t fx = std::int64_t{c.sx} + dx - c.x, fy = std::int64_t{c.sy} + dy - c.y;
        // A zero or negative width or height leaves the range empty, so no pixel is expected to
        // change.
        bool inRect = dx >= std::int64_t{c.x} && dx < std::int64_t{c.x} + c.width && dy >= std::int64_t{c.y} &&
                      dy < std::int64_t{c.y} + c.height;
        bool inSource = fx >= 0 && fx < kSourceWidth && fy >= 0 && fy < kSourceHeight;
        // Pattern is called only when inSource holds, so the casts to int stay within 0..3.
        std::uint32_t expected = inRect && inSource ? Pattern(static_cast<int>(fx), static_cast<int>(fy)) : 0u;
        EXPECT_EQ(PixelAt(rows, dx, dy), expected) << dx << "," << dy;
      }
    }
  }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  struct Case {
    const char* name;
    int x, y, sx, sy;
  };
  const Case cases[] = {{"down", 0, 1, 0, 0}, {"up", 0, 0, 0, 1}, {"right", 1, 0, 0, 0}, {"left", 0, 0, 1, 0},
                        {"down and right", 1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    Paint(bitmap, 4, 4);
    // Source and destination overlap, shifted by one pixel. Copying "down" row by row from the top
    // would read rows already overwritten.
    Image::BitBlt(bitmap, c.x, c.y, 3, 3, bitmap, c.sx, c.sy);
    RowTable rows;
    // The table is built after the blit because the checks read through it.
    MyCg::BuildRowTable(bitmap, rows);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        // Expectations use Pattern, the original content, so any smearing from overlap shows up.
        EXPECT_EQ(PixelAt(rows, c.x + x, c.y + y), Pattern(c.sx + x, c.sy + y)) << x << "," << y;
      }
    }
  }
}

}  // namespace

// The stage: surfaces at start, page composition with boxed text lines, pictures placed at the
// top-left, and pictures that fail to load.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/MyCg.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Text.h"
#include "image/BmpReader.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/TextCanvas.h"
#include "tools/BmpWriter.h"

// The largest single allocation while a meter runs: this test program counts every allocation.
namespace {
std::atomic<bool> metering{false};
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

// Kept out of line: inlined, the pairs of new and free would look mismatched to the compiler.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (metering.load(std::memory_order_relaxed) && size > largestAllocation.load(std::memory_order_relaxed)) {
    largestAllocation.store(size, std::memory_order_relaxed);
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Host::Cp932;
using Testing::At;
using Testing::Bytes;
using Testing::kBlack;
using Testing::kWhite;
using Testing::Pixel;

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The colour of picture pixel (x, y) in the test pictures: a pattern no text colour matches.
Pixel PicturePixel(int x, int y) {
  return {static_cast<std::uint8_t>(x % 200 + 20), static_cast<std::uint8_t>(y % 200 + 30), 90};
}

std::vector<std::uint8_t> PatternBmp(int width, int height) { return Testing::PictureBmp(width, height, PicturePixel); }

class Stage : public Testing::StageTest {};

Image::TFont PageFont() {
  Image::TFont font;
  font.size = 14;
  font.bold = true;
  return font;
}

TEST_F(Stage, SurfacesStartBlackAndWhite) {
  for (auto* surface : {&UnitBmp::ScreenSurface(), &UnitBmp::CgSurface(), &UnitBmp::PageSurface()}) {
    EXPECT_EQ(surface->Width(), kWidth);
    EXPECT_EQ(surface->Height(), kHeight);
  }
  EXPECT_EQ(UnitBmp::ScreenRows().size(), 400u);
  EXPECT_EQ(UnitBmp::PageRows().size(), 400u);
  std::vector<std::uint8_t> screen = Bytes(UnitBmp::ScreenSurface());
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), static_cast<long>(screen.size()));
  std::vector<std::uint8_t> page = Bytes(UnitBmp::PageSurface());
  EXPECT_EQ(std::count(page.begin(), page.end(), 255), static_cast<long>(page.size()));
  EXPECT_EQ(UnitBmp::CurrentPictureName(), "");
}

TEST_F(Stage, PageBeforeAnyPictureIsWhiteWithBlackText) {
  UnitCommon::AddTextLine(Cp932("最初のページ"));
  UnitBmp::ComposePage();
  const int width = Host::TextWidth(PageFont(), Cp932("最初のページ"));
  Image::TBitmap& page = UnitBmp::PageSurface();
  int ink = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Pixel p = At(page, x, y);
      ASSERT_TRUE(p.red == p.green && p.green == p.blue) << "colour at " << x << ", " << y;
      bool inCell = x >= 50 && x < 50 + width && y >= 300 && y < 319;
      if (!inCell) {
        ASSERT_EQ(p, kWhite) << "at " << x << ", " << y;
      }
      ink += p == kBlack;
    }
  }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(UnitBmp::ComposeCount(), 1);
}

TEST_F(Stage, ThreeLinesAreBoxedAsWideAsTheirText) {
  const std::vector<std::string> lines = {Cp932("一行目のテキスト"), "Second line, Latin only", Cp932("三行目 mixed 混在")};
  WriteDat("pattern.bmp", PatternBmp(kWidth, kHeight));
  // At least the character height of 14 points (19 pixels); a face may make its cell taller, so
  // that boxes of neighbouring lines meet: each line is looked at on a page of its own, with the
  // other two lines empty.
  const int height = Testing::CellHeight(PageFont());
  ASSERT_GE(height, 19);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    UnitCommon::ClearTextLines();
    for (std::size_t j = 0; j < lines.size(); ++j) UnitCommon::AddTextLine(j == i ? lines[i] : "");
    UnitBmp::ShowCg("pattern.bmp");
    Image::TBitmap& page = UnitBmp::PageSurface();
    const int top = 300 + 20 * static_cast<int>(i);
    const int width = Host::TextWidth(PageFont(), lines[i]);
    ASSERT_GT(width, 50);
    // Inside the box nothing of the picture shows; the rows and columns just around it are picture.
    for (int y = top; y < top + height; ++y) {
      for (int x = 50; x < 50 + width; ++x) ASSERT_NE(At(page, x, y), PicturePixel(x, y)) << x << ", " << y;
      EXPECT_EQ(At(page, 49, y), PicturePixel(49, y));
      EXPECT_EQ(At(page, 50 + width, y), PicturePixel(50 + width, y));
    }
    for (int x = 50; x < 50 + width; ++x) {
      EXPECT_EQ(At(page, x, top - 1), PicturePixel(x, top - 1));
      EXPECT_EQ(At(page, x, top + height), PicturePixel(x, top + height));
    }
  }
}

TEST_F(Stage, PicturesSitAtTheTopLeftWithoutScaling) {
  struct Case {
    int width, height;
  };
  for (Case c : {Case{120, 80}, Case{600, 400}, Case{700, 520}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    WriteDat("p.bmp", PatternBmp(c.width, c.height));
    UnitBmp::ShowCg("p.bmp");
    EXPECT_EQ(UnitBmp::CurrentPictureName(), "p.bmp");
    Image::TBitmap& page = UnitBmp::PageSurface();
    ASSERT_EQ(page.Width(), kWidth);
    ASSERT_EQ(page.Height(), kHeight);
    // No text on the page: the page is the picture, white beside and below a small one.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Pixel expected = x < c.width && y < c.height ? PicturePixel(x, y) : kWhite;
        ASSERT_EQ(At(page, x, y), expected) << x << ", " << y;
      }
    }
    EXPECT_TRUE(Bytes(page) == Bytes(UnitBmp::CgSurface()));
  }
}

TEST_F(Stage, PictureThatFailsToLoadChangesNothing) {
  UnitCommon::AddTextLine("kept");
  WriteDat("good.bmp", PatternBmp(50, 40));
  UnitBmp::ShowCg("good.bmp");
  WriteDat("junk.bmp", "this is not a bitmap at all, only text");
  WriteDat("short.bmp", "BM\x10");
  std::filesystem::create_directory(StoryFolder() / "dat" / "folder");

  struct Case {
    std::string name;
    std::string message;  // cp932
  };
  const std::vector<Case> cases = {
      {"missing.bmp", Cp932("ファイル dat\\missing.bmp は開けません")},
      {"", Cp932("ファイル dat\\ は開けません")},
      {"junk.bmp", Cp932("ビットマップイメージが不正です")},
      {"short.bmp", Cp932("ストリームからの読み込みエラー")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> screen = Bytes(UnitBmp::ScreenSurface());
    std::vector<std::uint8_t> cg = Bytes(UnitBmp::CgSurface());
    std::vector<std::uint8_t> page = Bytes(UnitBmp::PageSurface());
    int composed = UnitBmp::ComposeCount();
    try {
      UnitBmp::ShowCg(c.name);
      ADD_FAILURE() << "no error";
    } catch (const Host::HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_TRUE(Bytes(UnitBmp::ScreenSurface()) == screen);
    EXPECT_TRUE(Bytes(UnitBmp::CgSurface()) == cg);
    EXPECT_TRUE(Bytes(UnitBmp::PageSurface()) == page);
    EXPECT_EQ(UnitBmp::ComposeCount(), composed);
    EXPECT_EQ(UnitBmp::CurrentPictureName(), "good.bmp");
  }
}

// A picture costs what the stage keeps of it: a file of a few bytes that announces a huge picture
// allocates no more than a 600 x 400 one.
TEST_F(Stage, HugeAnnouncedPictureCostsWhatTheStageKeeps) {
  BmpWriter::BmpFields rgb24;
  rgb24.width = Image::kMaxBitmapSide;
  rgb24.height = 4096;
  BmpWriter::BmpFields rle8 = rgb24;
  rle8.bitCount = 8;
  rle8.compression = 1;
  rle8.palette = {0x112233};
  rle8.pixels = {0, 0};
  BmpWriter::BmpFields topDown = rgb24;
  topDown.height = -4096;
  struct Case {
    const char* name;
    BmpWriter::BmpFields bmp;
  };
  const Case cases[] = {{"24-bit", rgb24}, {"8-bit run-length", rle8}, {"24-bit top-down", topDown}};
  const std::size_t stageBytes = Image::BitmapStride(kWidth) * kHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDat("huge.bmp", BmpWriter::EncodeBmp(c.bmp));
    largestAllocation = 0;
    metering = true;
    UnitBmp::ShowCg("huge.bmp");
    metering = false;
    EXPECT_LE(largestAllocation.load(), stageBytes);
    // The same page as before: black where the file has no pixels.
    EXPECT_EQ(At(UnitBmp::PageSurface(), 0, 0), kBlack);
    EXPECT_EQ(At(UnitBmp::PageSurface(), kWidth - 1, kHeight - 1), kBlack);
  }
}

TEST_F(Stage, EmptyPictureFileGivesAWhitePage) {
  WriteDat("empty.bmp", "");
  WriteDat("small.bmp", PatternBmp(10, 10));
  UnitBmp::ShowCg("small.bmp");
  UnitBmp::ShowCg("empty.bmp");
  std::vector<std::uint8_t> page = Bytes(UnitBmp::PageSurface());
  EXPECT_EQ(std::count(page.begin(), page.end(), 255), static_cast<long>(page.size()));
  EXPECT_EQ(UnitBmp::CurrentPictureName(), "empty.bmp");
}

TEST_F(Stage, ClearModeDrawsGlyphsOnly) {
  UnitCommon::AddTextLine("Glyphs only");
  Image::TBitmap surface;
  MyCg::RowTable rows;
  MyCg::FillSurface(surface, rows, kWidth, Image::RGB(0, 0, 200), kHeight);
  UnitBmp::DrawTextLines(surface, UnitBmp::TextMode::clear);
  int background = 0, ink = 0, white = 0;
  for (int y = 300; y < 319; ++y) {
    for (int x = 50; x < 50 + Host::TextWidth(PageFont(), "Glyphs only"); ++x) {
      Pixel p = At(surface, x, y);
      background += p == Pixel{200, 0, 0};
      ink += p == kBlack;
      white += p == kWhite;
    }
  }
  EXPECT_GT(background, 0);
  EXPECT_GT(ink, 0);
  EXPECT_EQ(white, 0);
}

}  // namespace

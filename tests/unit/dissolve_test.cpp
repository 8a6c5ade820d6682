// The dissolve step and the frame: exact agreement with a plain pixel-by-pixel walk, fixed-seed
// reproducibility, convergence towards the page, and the frame's text steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Dissolve.h"
#include "graphics/MyCg.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/ReferenceDissolve.h"

namespace {

using Testing::At;
using Testing::Bytes;
using Testing::Pixel;

constexpr int kWidth = Runtime::kPictureWidth;
constexpr int kHeight = Runtime::kPictureHeight;

// Fills a surface with noise from a private generator, so the pixels are all different-ish.
void FillNoise(Image::TBitmap& bitmap, std::uint32_t seed) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int i = 0; i < bitmap.Width() * 3; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<std::uint8_t>(seed >> 24);
    }
  }
}

// Every pixel tells where it is: blue = x, green = y (both mod 256), red = tag + x / 256 + y / 256 * 4.
void FillCoordinates(Image::TBitmap& bitmap, std::uint8_t tag) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x);
      row[3 * x + 1] = static_cast<std::uint8_t>(y);
      row[3 * x + 2] = static_cast<std::uint8_t>(tag + x / 256 + y / 256 * 4);
    }
  }
}

class Dissolve : public Testing::StageTest {};

TEST_F(Dissolve, OneStepFollowsTheDrawsOfAKnownSeed) {
  FillCoordinates(UnitBmp::ScreenSurface(), 0);
  FillCoordinates(UnitBmp::PageSurface(), 100);
  Image::TBitmap& screen = UnitBmp::ScreenSurface();
  Image::TBitmap& page = UnitBmp::PageSurface();

  // Seed 12345 draws (r, dy, dx) = (0, -1, -1), (1, 0, 0), (0, -1, -1) for the first three pixels.
  Pixel screenOrigin = At(screen, 0, 0), screenTwoZero = At(screen, 2, 0), pageTwoOne = At(page, 2, 1);
  Host::SetRandomSeed(12345);
  UnitBmp::DissolveStep();
  EXPECT_EQ(At(screen, 1, 1), screenOrigin);
  EXPECT_EQ(At(screen, 2, 1), pageTwoOne);
  EXPECT_EQ(At(screen, 3, 1), screenTwoZero);

  // Seed 16 draws (1, -1, -1) then (0, 0, -1): the second pixel copies the first, already
  // rewritten from the page in the same pass.
  FillCoordinates(screen, 0);
  Host::SetRandomSeed(16);
  UnitBmp::DissolveStep();
  EXPECT_EQ(At(screen, 1, 1), At(page, 0, 0));
  EXPECT_EQ(At(screen, 2, 1), At(page, 0, 0));
}

TEST_F(Dissolve, StepEqualsThePlainWalkByteForByteForSeveralSeeds) {
  for (std::uint32_t seed : {0u, 1u, 16u, 12345u, 0x80000000u, 0xFFFFFFFFu, 86399999u}) {
    SCOPED_TRACE(seed);
    FillNoise(UnitBmp::ScreenSurface(), seed ^ 0x1234u);
    FillNoise(UnitBmp::PageSurface(), seed ^ 0xABCDu);
    Image::TBitmap expected = UnitBmp::ScreenSurface();
    MyCg::RowTable expectedRows;
    MyCg::BuildRowTable(expected, expectedRows);

    Host::SetRandomSeed(seed);
    for (int step = 0; step < 3; ++step) Reference::DissolveStep(expectedRows, UnitBmp::PageRows());
    std::uint32_t expectedSeed = Host::RandomSeed();

    Host::SetRandomSeed(seed);
    for (int step = 0; step < 3; ++step) UnitBmp::DissolveStep();
    EXPECT_EQ(Host::RandomSeed(), expectedSeed);
    EXPECT_TRUE(Bytes(UnitBmp::ScreenSurface()) == Bytes(expected));
  }
}

// Every kernel this machine runs, against the plain walk: the screen byte for byte and the
// generator's end state.
TEST_F(Dissolve, EveryKernelEqualsThePlainWalk) {
  for (::Dissolve::Kernel kernel : ::Dissolve::AvailableKernels()) {
    for (std::uint32_t seed : {0u, 16u, 12345u, 0x80000000u, 0xFFFFFFFFu, 86399999u}) {
      SCOPED_TRACE(std::string(::Dissolve::KernelName(kernel)) + " seed " + std::to_string(seed));
      FillNoise(UnitBmp::ScreenSurface(), seed ^ 0x5151u);
      FillNoise(UnitBmp::PageSurface(), seed ^ 0x7E7Eu);
      Image::TBitmap expected = UnitBmp::ScreenSurface();
      MyCg::RowTable expectedRows;
      MyCg::BuildRowTable(expected, expectedRows);
      Host::SetRandomSeed(seed);
      for (int step = 0; step < 2; ++step) Reference::DissolveStep(expectedRows, UnitBmp::PageRows());
      const std::uint32_t expectedSeed = Host::RandomSeed();

      Host::SetRandomSeed(seed);
      for (int step = 0; step < 2; ++step) ::Dissolve::StepWith(kernel, UnitBmp::ScreenRows(), UnitBmp::PageRows());
      EXPECT_EQ(Host::RandomSeed(), expectedSeed);
      ASSERT_TRUE(Bytes(UnitBmp::ScreenSurface()) == Bytes(expected));
    }
  }
}

TEST_F(Dissolve, StepTakesTheWidestKernelForStageSurfaces) {
  EXPECT_EQ(::Dissolve::KernelFor(UnitBmp::ScreenRows(), UnitBmp::PageRows()), ::Dissolve::AvailableKernels().back());
#if defined(__x86_64__) && !defined(_WIN32)
  EXPECT_NE(::Dissolve::AvailableKernels().back(), ::Dissolve::Kernel::portable);
#endif
}

TEST_F(Dissolve, FixedSeedGivesIdenticalFrames) {
  UnitCommon::AddTextLine(Host::Cp932("同じ種なら同じ絵"));
  UnitCommon::AddTextLine("Same seed, same frames");
  auto run = [this] {
    UnitBmp::CreateStageSurfaces();
    FillNoise(UnitBmp::CgSurface(), 99);
    UnitBmp::ComposePage();
    Host::SetRandomSeed(4242);
    for (int frame = 0; frame < 5; ++frame) UnitBmp::RenderFrame();
    return Bytes(backend_->PaintBoxPixels());
  };
  std::vector<std::uint8_t> first = run();
  std::vector<std::uint8_t> second = run();
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first == Bytes(UnitBmp::ScreenSurface()));
  EXPECT_EQ(backend_->PresentCount(), 10);
}

TEST_F(Dissolve, ScreenConvergesToAPlainPageWhileTheBorderStaysBlack) {
  const Image::TColor colour = Image::RGB(30, 160, 220);
  MyCg::FillSurface(UnitBmp::PageSurface(), UnitBmp::PageRows(), kWidth, colour, kHeight);
  const Pixel target{Image::BlueOf(colour), Image::GreenOf(colour), Image::RedOf(colour)};
  const Pixel black{0, 0, 0};
  Host::SetRandomSeed(777);
  for (int frame = 0; frame < 60; ++frame) UnitBmp::RenderFrame();

  Image::TBitmap& screen = UnitBmp::ScreenSurface();
  // Black keeps bleeding in from the border, so only pixels some way inside must have settled.
  constexpr int kMargin = 12;
  for (int y = kMargin; y < kHeight - kMargin; ++y) {
    for (int x = kMargin; x < kWidth - kMargin; ++x) {
      ASSERT_EQ(At(screen, x, y), target) << "at " << x << ", " << y;
    }
  }
  for (int x = 0; x < kWidth; ++x) {
    ASSERT_EQ(At(screen, x, 0), black);
    ASSERT_EQ(At(screen, x, kHeight - 1), black);
  }
  for (int y = 0; y < kHeight; ++y) {
    ASSERT_EQ(At(screen, 0, y), black);
    ASSERT_EQ(At(screen, kWidth - 1, y), black);
  }
  // The rim next to the border still flickers with black.
  int blackNextToBorder = 0;
  for (int x = 1; x < kWidth - 1; ++x) blackNextToBorder += At(screen, x, 1) == black;
  EXPECT_GT(blackNextToBorder, 0);
}

TEST_F(Dissolve, FrameWithoutTextIsJustTheStep) {
  UnitCommon::AddTextLine("stale line, cleared below");
  UnitCommon::ClearTextLines();
  FillNoise(UnitBmp::ScreenSurface(), 5);
  FillNoise(UnitBmp::PageSurface(), 6);
  Image::TBitmap expected = UnitBmp::ScreenSurface();
  MyCg::RowTable expectedRows;
  MyCg::BuildRowTable(expected, expectedRows);
  Host::SetRandomSeed(31337);
  Reference::DissolveStep(expectedRows, UnitBmp::PageRows());

  Host::SetRandomSeed(31337);
  UnitBmp::RenderFrame();
  EXPECT_TRUE(Bytes(UnitBmp::ScreenSurface()) == Bytes(expected));
  EXPECT_TRUE(Bytes(backend_->PaintBoxPixels()) == Bytes(expected));
}

// A frame is the boxed text, the plain dissolve and the clear text, in this order, and the window
// shows the result: pinned byte for byte over a few frames, from a screen of noise so that no
// text pass can be stood in for by the screen's own colours.
TEST_F(Dissolve, FrameIsBoxedTextThenTheStepThenClearTextByteForByte) {
  UnitCommon::AddTextLine(Host::Cp932("一行目、箱の中の字"));
  UnitCommon::AddTextLine("Second line, Latin");
  UnitCommon::AddTextLine(Host::Cp932("三行目"));
  FillNoise(UnitBmp::ScreenSurface(), 11);
  FillNoise(UnitBmp::PageSurface(), 12);
  Image::TBitmap expected = UnitBmp::ScreenSurface();
  MyCg::RowTable expectedRows;
  MyCg::BuildRowTable(expected, expectedRows);
  constexpr std::uint32_t kSeed = 20240611;
  constexpr int kFrames = 3;

  Host::SetRandomSeed(kSeed);
  for (int frame = 0; frame < kFrames; ++frame) Reference::RenderFrame(expected, expectedRows, UnitBmp::PageRows());
  const std::uint32_t expectedSeed = Host::RandomSeed();

  Host::SetRandomSeed(kSeed);
  for (int frame = 0; frame < kFrames; ++frame) UnitBmp::RenderFrame();
  EXPECT_EQ(Host::RandomSeed(), expectedSeed);
  EXPECT_TRUE(Bytes(UnitBmp::ScreenSurface()) == Bytes(expected));
  EXPECT_TRUE(Bytes(backend_->PaintBoxPixels()) == Bytes(expected));
  EXPECT_EQ(backend_->PresentCount(), kFrames);
}

// Frames in lockstep with the plain frame (PutText and the plain walk) from the same screen, page
// and seed, while the page's lines change: the screen and what the window shows, byte for byte.
class FrameAgainstReference : public Testing::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    FillNoise(UnitBmp::ScreenSurface(), 21);
    FillNoise(UnitBmp::PageSurface(), 22);
    expected_ = UnitBmp::ScreenSurface();
    MyCg::BuildRowTable(expected_, expectedRows_);
    Host::SetRandomSeed(515151);
  }

  void SetLines(const std::vector<std::string>& lines) {
    UnitCommon::ClearTextLines();
    for (const std::string& line : lines) UnitCommon::AddTextLine(line);
  }

  void ExpectFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      const std::uint32_t seed = Host::RandomSeed();
      Reference::RenderFrame(expected_, expectedRows_, UnitBmp::PageRows());
      const std::uint32_t expectedSeed = Host::RandomSeed();
      Host::SetRandomSeed(seed);
      UnitBmp::RenderFrame();
      ASSERT_EQ(Host::RandomSeed(), expectedSeed);
      ASSERT_TRUE(Bytes(UnitBmp::ScreenSurface()) == Bytes(expected_)) << "frame " << frame;
      ASSERT_TRUE(Bytes(backend_->PaintBoxPixels()) == Bytes(expected_)) << "frame " << frame;
    }
  }

  Image::TBitmap expected_;
  MyCg::RowTable expectedRows_;
};

TEST_F(FrameAgainstReference, LinesChangedWithoutANewPictureAreDrawnAnew) {
  SetLines({Host::Cp932("最初の頁の一行目"), "First page, line two"});
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(2));
  // Same count, same lengths, other characters: nothing of the last page's text may stay.
  SetLines({Host::Cp932("二番目の頁の一行"), "Second page, line 2"});
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(2));
  SetLines({"One line now"});
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(1));
  SetLines({});
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(1));
  SetLines({"a", Host::Cp932("三行に"), "back to three lines"});
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(2));
}

TEST_F(Dissolve, FrameDrawsTheTextCrispOnTop) {
  UnitCommon::AddTextLine("Crisp");
  MyCg::FillSurface(UnitBmp::PageSurface(), UnitBmp::PageRows(), kWidth, Image::RGB(0, 0, 255), kHeight);
  UnitBmp::RenderFrame();
  // Whatever the dissolve did, the clear pass puts the glyphs back: some pixels in the line's cell
  // are fully black ink.
  Image::TBitmap& screen = UnitBmp::ScreenSurface();
  int ink = 0;
  for (int y = 300; y < 319; ++y) {
    for (int x = 50; x < 100; ++x) ink += At(screen, x, y) == Pixel{0, 0, 0};
  }
  EXPECT_GT(ink, 10);
}

TEST_F(Dissolve, StepWithoutStageSurfacesDoesNothing) {
  UnitBmp::FreeStageSurfaces();
  Host::SetRandomSeed(1);
  UnitBmp::DissolveStep();
  UnitBmp::RenderFrame();
  EXPECT_EQ(UnitBmp::ScreenSurface().Width(), 0);
  EXPECT_EQ(Host::RandomSeed(), 1u);
}

}  // namespace

// The 24- to 32-bit conversion: every way this processor runs against the plain one, at every
// width around the vector sizes, leaving the bytes past each row alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/Xrgb.h"

namespace {

TEST(Xrgb, EveryWayGivesZeroTopBytesOverTheSameColoursAtEveryWidth) {
  constexpr int kRows = 3;
  constexpr std::size_t kSpare = 20;
  constexpr std::uint8_t kUntouched = 0xC3;
  for (Image::XrgbWay way : {Image::XrgbWay::portable, Image::XrgbWay::ssse3, Image::XrgbWay::avx2}) {
    for (int width = 1; width <= 70; ++width) {
      SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " width " + std::to_string(width));
      const std::size_t fromPitch = 3 * static_cast<std::size_t>(width) + 1;  // rows at every alignment
      const std::size_t toPitch = 4 * static_cast<std::size_t>(width) + kSpare;
      std::vector<std::uint8_t> from(fromPitch * kRows);
      for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 37 + 11);
      std::vector<std::uint8_t> to(toPitch * kRows, kUntouched);
      // A way the processor cannot run converts nothing; the plain one runs everywhere.
      const bool runs = Image::ConvertToXrgbWith(way, from.data(), fromPitch, to.data(), toPitch, width, kRows);
      if (way == Image::XrgbWay::portable) {
        ASSERT_TRUE(runs);
      }
      if (!runs) break;
      for (int row = 0; row < kRows; ++row) {
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* pixel = from.data() + fromPitch * static_cast<std::size_t>(row) + 3 * static_cast<std::size_t>(x);
          std::uint32_t shown = 0;
          std::memcpy(&shown, to.data() + toPitch * static_cast<std::size_t>(row) + 4 * static_cast<std::size_t>(x), 4);
          ASSERT_EQ(shown, static_cast<std::uint32_t>(pixel[0] | pixel[1] << 8 | pixel[2] << 16)) << x << ", " << row;
        }
        for (std::size_t i = 4 * static_cast<std::size_t>(width); i < toPitch; ++i) {
          ASSERT_EQ(to[toPitch * static_cast<std::size_t>(row) + i], kUntouched) << "row " << row;
        }
      }
    }
  }
  // The chosen way is one that runs.
  std::vector<std::uint8_t> pixel{1, 2, 3}, out(4);
  EXPECT_TRUE(Image::ConvertToXrgbWith(Image::ChosenXrgbWay(), pixel.data(), 3, out.data(), 4, 1, 1));
}

}  // namespace

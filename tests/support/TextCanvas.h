// tests/support/TextCanvas.h -- what the text tests draw on and measure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Bitmap.h"
#include "host/CodePage.h"
#include "tests/support/OffscreenTest.h"

namespace Testing {

// A bitmap of one colour, its font 14 points bold in black.
inline Host::TBitmap Canvas(int width, int height, Host::TColor colour) {
  const Pixel pixel{Host::BlueOf(colour), Host::GreenOf(colour), Host::RedOf(colour)};
  Host::TBitmap bitmap = Testing::Picture(width, height, [&](int, int) { return pixel; });
  bitmap.Font().size = 14;
  bitmap.Font().bold = true;
  bitmap.Font().color = Host::RGB(0, 0, 0);
  return bitmap;
}

// Sum over the bitmap of how far each pixel's green channel is below the background's.
inline long Ink(Host::TBitmap& bitmap, std::uint8_t backgroundGreen) {
  long ink = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) ink += backgroundGreen - At(bitmap, x, y).green;
  }
  return ink;
}

inline const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {"Hello, world", Host::Cp932("日本語のテキスト"),
                                                   Host::Cp932("混在 mixed ＡＢＣ ｶﾀｶﾅ 123")};
  return samples;
}

}  // namespace Testing

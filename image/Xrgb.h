// image/Xrgb.h -- 24-bit pixel rows into the 32-bit ones (0x00RRGGBB) a window surface keeps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Image {

// Converts width x height pixels, rows fromPitch and toPitch bytes apart; reads only the pixels'
// own bytes. Uses AVX2 or SSSE3 shuffles where the processor has them (chosen once).
void ConvertToXrgb(const std::uint8_t* from, std::size_t fromPitch, std::uint8_t* to, std::size_t toPitch, int width,
                   int height);

// The way ConvertToXrgb takes on this processor, and each way by itself, for tests.
enum class XrgbWay { portable, ssse3, avx2 };
XrgbWay ChosenXrgbWay();
// False (and nothing converted) when the processor cannot run that way.
bool ConvertToXrgbWith(XrgbWay way, const std::uint8_t* from, std::size_t fromPitch, std::uint8_t* to,
                       std::size_t toPitch, int width, int height);

}  // namespace Image

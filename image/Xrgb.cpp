// image/Xrgb.cpp -- 24-bit into 32-bit pixels: plain, and with SSSE3 or AVX2 byte shuffles.
#include "image/Xrgb.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VESTREL_WIDE_XRGB 1
#include <immintrin.h>
#endif

namespace Image {
namespace {

// Each output word takes the first of its pixel's three bytes as its lowest byte and leaves the
// top byte zero, so bytes 0x0A, 0x14, 0x1E become 0x001E140A. The begin index lets the vector
// loops hand the row's tail to this loop.
void ConvertRowPortable(const std::uint8_t* from, std::uint32_t* to, int begin, int width) {
  for (int x = begin; x < width; ++x) {
    to[x] = static_cast<std::uint32_t>(from[3 * x]) | static_cast<std::uint32_t>(from[3 * x + 1]) << 8 |
            static_cast<std::uint32_t>(from[3 * x + 2]) << 16;
  }
}

#ifdef VESTREL_WIDE_XRGB
// Four pixels' twelve bytes into four words with a zero top byte.
#define VESTREL_SPREAD_BYTES 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1

// A vector load takes 16 bytes where 12 are used: the vector loops stop while the last load still
// ends inside the row's pixels, the plain loop finishes the row.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const std::uint8_t* from, std::uint32_t* to, int width) {
  const __m128i spread = _mm_setr_epi8(VESTREL_SPREAD_BYTES);
  int x = 0;
  // A load reads the 16 bytes from 3x, so it must end by 3 * width. With width 6 the first pass
  // runs (16 <= 18) and x = 4 stops it (28 > 18), leaving pixels 4 and 5 to the plain loop. With
  // width 5 every pixel goes the plain way.
  for (; 3 * x + 16 <= 3 * width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_shuffle_epi8(pixels, spread));
  }
  ConvertRowPortable(from, to, x, width);
}

__attribute__((target("avx2"))) void ConvertRowAvx2(const std::uint8_t* from, std::uint32_t* to, int width) {
  // The 256-bit shuffle works within each 128-bit lane. So each lane gets four pixels' twelve
  // bytes and the same mask twice.
  const __m256i spread = _mm256_setr_epi8(VESTREL_SPREAD_BYTES, VESTREL_SPREAD_BYTES);
  int x = 0;
  // The second load reads up to byte 3x + 27, hence 28 bytes must remain in the row.
  for (; 3 * x + 28 <= 3 * width; x += 8) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x + 12));
    const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), _mm256_shuffle_epi8(pixels, spread));
  }
  ConvertRowPortable(from, to, x, width);
}
#endif

bool Runs(XrgbWay way) {
#ifdef VESTREL_WIDE_XRGB
  // Sets up the feature data that __builtin_cpu_supports reads, even when this runs before static
  // constructors.
  __builtin_cpu_init();
  switch (way) {
    case XrgbWay::avx2: return __builtin_cpu_supports("avx2");
    case XrgbWay::ssse3: return __builtin_cpu_supports("ssse3");
    // The portable way runs on any processor.
    default: return true;
  }
#else
  // Builds without the vector code can run only the portable way.
  return way == XrgbWay::portable;
#endif
}

}  // namespace

XrgbWay ChosenXrgbWay() {
  // A function-local static, so the processor is probed once. AVX2 is preferred, then SSSE3.
  static const XrgbWay way = Runs(XrgbWay::avx2) ? XrgbWay::avx2 : Runs(XrgbWay::ssse3) ? XrgbWay::ssse3 : XrgbWay::portable;
  return way;
}

bool ConvertToXrgbWith(XrgbWay way, const std::uint8_t* from, std::size_t fromPitch, std::uint8_t* to,
                       std::size_t toPitch, int width, int height) {
  // An unsupported way converts no row at all.
  if (!Runs(way)) return false;
  for (int row = 0; row < height; ++row, from += fromPitch, to += toPitch) {
    auto* out = reinterpret_cast<std::uint32_t*>(to);
    switch (way) {
#ifdef VESTREL_WIDE_XRGB
      case XrgbWay::avx2: ConvertRowAvx2(from, out, width); break;
      case XrgbWay::ssse3: ConvertRowSsse3(from, out, width); break;
#endif
      default: ConvertRowPortable(from, out, 0, width); break;
    }
  }
  return true;
}

void ConvertToXrgb(const std::uint8_t* from, std::size_t fromPitch, std::uint8_t* to, std::size_t toPitch, int width,
                   int height) {
  ConvertToXrgbWith(ChosenXrgbWay(), from, fromPitch, to, toPitch, width, height);
}

}  // namespace Image

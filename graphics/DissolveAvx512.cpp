// graphics/DissolveAvx512.cpp -- the dissolve pass with AVX-512 (F, BW, VL, VBMI): sixteen
// pixels' draws and byte permutes at a time, compiled for those extensions by function attributes
// and run only where the processor has them.
#include "graphics/DissolveKernels.h"

#ifdef VESTREL_WIDE_DISSOLVE

// GCC 12's AVX-512 headers start some results from _mm512_undefined_*, which -Wuninitialized
// reports once they are inlined; the warning is silenced for those headers' lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Dissolve {
namespace {

constexpr int kLanes = 16;
constexpr int kVectorWidth = kInnerWidth - kScalarTail;  // 592: whole vectors, then the tail
static_assert(kVectorWidth % kLanes == 0);

#define VESTREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

VESTREL_AVX512 inline __m512i Seeds(const std::array<std::uint32_t, kTableWidth>& multiplier,
                                    const std::array<std::uint32_t, kTableWidth>& increment, std::size_t k,
                                    __m512i seed) {
  return _mm512_add_epi32(_mm512_mullo_epi32(_mm512_load_si512(multiplier.data() + k), seed),
                          _mm512_load_si512(increment.data() + k));
}

// RandomBelow(3) of sixteen seeds.
VESTREL_AVX512 inline __m512i Third(__m512i seed) {
  const __m512i one = _mm512_set1_epi32(1);
  const __mmask16 aboveThird = _mm512_cmpgt_epu32_mask(seed, _mm512_set1_epi32(static_cast<int>(kThirdBound)));
  const __mmask16 aboveTwoThirds = _mm512_cmpgt_epu32_mask(seed, _mm512_set1_epi32(static_cast<int>(kTwoThirdsBound)));
  return _mm512_mask_add_epi32(_mm512_maskz_mov_epi32(aboveThird, one), aboveTwoThirds,
                               _mm512_maskz_mov_epi32(aboveThird, one), one);
}

}  // namespace

VESTREL_AVX512 std::uint32_t StepAvx512(const Pass& pass) {
  // out[0] and out[599] are the row's borders, out[k + 1] inner pixel k: 0x??RRGGBB.
  alignas(64) std::uint32_t out[kPictureWidth];
  // Bytes 0 to 2 of each pixel's four, sixteen pixels into 48 bytes.
  alignas(64) static constexpr std::uint8_t kPackBytes[64] = {
      0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28,
      29, 30, 32, 33, 34, 36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57,
      58, 60, 61, 62, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
  const __m512i packBytes = _mm512_load_si512(kPackBytes);
  constexpr __mmask64 kPackedBytes = (__mmask64{1} << 48) - 1;
  const __m512i laneBytes = _mm512_mullo_epi32(_mm512_set1_epi32(3),
                                               _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i two = _mm512_set1_epi32(2);
  const __m512i three = _mm512_set1_epi32(3);
  // A pixel's first byte in its window, copied to the four bytes of its lane, plus 0 to 3; plus 64
  // for the second row of a pair.
  const __m512i spreadLowByte = _mm512_set4_epi32(0x0C0C0C0C, 0x08080808, 0x04040404, 0x00000000);
  const __m512i byteInPixel = _mm512_set1_epi32(0x03020100);
  const __m512i secondRowBytes = _mm512_set1_epi32(0x40404040);
  const __m512i own = _mm512_set1_epi32(kOwnRow);
  std::uint32_t seed = pass.seed;

  for (int y = 1; y < kPictureHeight - 1; ++y) {
    const RowSources sources = SourcesOf(pass, y);
    const __m512i seeds = _mm512_set1_epi32(static_cast<int>(seed));
    StartRow(sources, out);
    __m512i before = _mm512_set1_epi32(static_cast<int>(out[0]));

    // Every source but the pixel just written holds its colour from before this row: the rows
    // above are final, the pixel itself and those to its right are not rewritten yet. So a vector
    // of pixels is read at once, then the pixels that copy their left neighbour take its new
    // colour, in order, so a run of them carries one colour along.
    for (std::size_t k = 0; k < kVectorWidth; k += kLanes) {
      _mm_prefetch(reinterpret_cast<const char*>(sources.screenAhead + 3 * k), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(sources.pageAhead + 3 * k), _MM_HINT_T0);
      const __m512i fromPage = _mm512_srli_epi32(Seeds(kJump.multiplier[0], kJump.increment[0], k, seeds), 31);
      const __m512i dy = Third(Seeds(kJump.multiplier[1], kJump.increment[1], k, seeds));
      const __m512i dx = Third(Seeds(kJump.multiplier[2], kJump.increment[2], k, seeds));
      const __m512i row = _mm512_add_epi32(_mm512_mullo_epi32(fromPage, three), dy);
      // The vector's sources lie in columns k to k + 17 of the six rows: 54 bytes from byte 3 k of
      // each, which one 64-byte load holds (k <= 576 keeps it inside the row). Two rows make one
      // 128-byte table, and a byte permute picks each pixel's four bytes out of its pair of rows.
      const __m512i start = _mm512_add_epi32(laneBytes, _mm512_mullo_epi32(dx, three));
      __m512i index = _mm512_add_epi32(_mm512_shuffle_epi8(start, spreadLowByte), byteInPixel);
      index = _mm512_add_epi32(index, _mm512_mullo_epi32(_mm512_and_si512(row, one), secondRowBytes));
      const __m512i pair = _mm512_srli_epi32(row, 1);
      const std::uint8_t* at[6];
      for (int r = 0; r < 6; ++r) at[r] = sources.rows[r] + 3 * k;
      __m512i pixels = _mm512_permutex2var_epi8(_mm512_loadu_si512(at[0]), index, _mm512_loadu_si512(at[1]));
      pixels = _mm512_mask_mov_epi32(
          pixels, _mm512_cmpeq_epi32_mask(pair, one),
          _mm512_permutex2var_epi8(_mm512_loadu_si512(at[2]), index, _mm512_loadu_si512(at[3])));
      pixels = _mm512_mask_mov_epi32(
          pixels, _mm512_cmpeq_epi32_mask(pair, two),
          _mm512_permutex2var_epi8(_mm512_loadu_si512(at[4]), index, _mm512_loadu_si512(at[5])));
      // Lane i's left neighbour is lane i - 1, lane 0's the last pixel of the vector before. One
      // shift settles every lone one; a run of them needs one shift more per further pixel.
      const __mmask16 left = _mm512_mask_cmpeq_epi32_mask(_mm512_cmpeq_epi32_mask(row, own), dx, _mm512_setzero_si512());
      pixels = _mm512_mask_mov_epi32(pixels, left, _mm512_alignr_epi32(pixels, before, 15));
      for (unsigned run = left & (left << 1u); run != 0; run &= run << 1u) {
        pixels = _mm512_mask_mov_epi32(pixels, left, _mm512_alignr_epi32(pixels, before, 15));
      }
      _mm512_storeu_si512(out + 1 + k, pixels);
      before = pixels;
    }
    FinishRow(sources, seed, out);

    std::uint8_t* screenRow = pass.screen[y];
    for (std::size_t k = 0; k < kVectorWidth; k += kLanes) {
      const __m512i pixels = _mm512_permutexvar_epi8(packBytes, _mm512_loadu_si512(out + 1 + k));
      _mm512_mask_storeu_epi8(screenRow + 3 * (k + 1), kPackedBytes, pixels);
    }
    StoreTail(out, screenRow);

    seed = NextRowSeed(seed);
  }
  return seed;
}

}  // namespace Dissolve

#endif

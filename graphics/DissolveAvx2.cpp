// graphics/DissolveAvx2.cpp -- the dissolve pass with AVX2: eight pixels' draws, offsets and
// gathers at a time, compiled for AVX2 by function attributes and run only where the processor has it.
#include "graphics/DissolveKernels.h"

#ifdef VESTREL_WIDE_DISSOLVE

#include <immintrin.h>

namespace Dissolve {
namespace {

constexpr int kLanes = 8;
constexpr int kVectorWidth = kInnerWidth - kScalarTail;  // 592: whole vectors, then the tail
static_assert(kVectorWidth % kLanes == 0);

#define VESTREL_AVX2 __attribute__((target("avx2")))

// Unsigned s > bound, as all ones or zero: AVX2 compares only signed numbers, so both are moved by 2^31.
VESTREL_AVX2 inline __m256i Above(__m256i seed, std::uint32_t bound) {
  const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  return _mm256_cmpgt_epi32(_mm256_xor_si256(seed, bias), _mm256_set1_epi32(static_cast<int>(bound ^ 0x80000000u)));
}

// RandomBelow(3) of eight seeds.
VESTREL_AVX2 inline __m256i Third(__m256i seed) {
  return _mm256_sub_epi32(_mm256_setzero_si256(),
                          _mm256_add_epi32(Above(seed, kThirdBound), Above(seed, kTwoThirdsBound)));
}

VESTREL_AVX2 inline __m256i Seeds(const std::array<std::uint32_t, kTableWidth>& multiplier,
                                  const std::array<std::uint32_t, kTableWidth>& increment, std::size_t k,
                                  __m256i seed) {
  const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(multiplier.data() + k));
  const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(increment.data() + k));
  return _mm256_add_epi32(_mm256_mullo_epi32(m, seed), c);
}

// Each lane takes the one below it, lane 0 the carried pixel (lane 0 of carried).
VESTREL_AVX2 inline __m256i ShiftedIn(__m256i pixels, __m256i carried, __m256i rotate) {
  return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(pixels, rotate), carried, 0x01);
}

}  // namespace

VESTREL_AVX2 std::uint32_t StepAvx2(const Pass& pass) {
  // out[0] and out[599] are the row's borders, out[k + 1] inner pixel k: 0x??RRGGBB.
  alignas(32) std::uint32_t out[kPictureWidth];
  const std::uint8_t* base = pass.screen[0];
  // Bytes 0 to 2 of each pixel's four into three: within each half, then the halves' 12 bytes together.
  const __m256i packBytes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i laneBytes = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  const __m256i three = _mm256_set1_epi32(3);
  const __m256i own = _mm256_set1_epi32(kOwnRow);
  const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);  // each lane from the one below it
  std::uint32_t seed = pass.seed;

  for (int y = 1; y < kPictureHeight - 1; ++y) {
    const RowSources sources = SourcesOf(pass, y);
    const __m256i rowOffsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(sources.offsets));
    const __m256i seeds = _mm256_set1_epi32(static_cast<int>(seed));
    StartRow(sources, out);
    __m256i before = _mm256_set1_epi32(static_cast<int>(out[0]));

    // Every source but the pixel just written holds its colour from before this row: the rows
    // above are final, the pixel itself and those to its right are not rewritten yet. So a vector
    // of pixels is gathered at once, then the pixels that copy their left neighbour take its new
    // colour, in order, so a run of them carries one colour along.
    for (std::size_t k = 0; k < kVectorWidth; k += kLanes) {
      if (k % (2 * kLanes) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(sources.screenAhead + 3 * k), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(sources.pageAhead + 3 * k), _MM_HINT_T0);
      }
      const __m256i fromPage = _mm256_srli_epi32(Seeds(kJump.multiplier[0], kJump.increment[0], k, seeds), 31);
      const __m256i dy = Third(Seeds(kJump.multiplier[1], kJump.increment[1], k, seeds));
      const __m256i dx = Third(Seeds(kJump.multiplier[2], kJump.increment[2], k, seeds));
      const __m256i row = _mm256_add_epi32(_mm256_mullo_epi32(fromPage, three), dy);
      // Byte offset from base: the row's, plus 3 (k + lane + dx).
      __m256i offset = _mm256_permutevar8x32_epi32(rowOffsets, row);
      offset = _mm256_add_epi32(offset, _mm256_add_epi32(laneBytes, _mm256_set1_epi32(static_cast<int>(3 * k))));
      offset = _mm256_add_epi32(offset, _mm256_mullo_epi32(dx, three));
      __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offset, 1);
      // Lane i's left neighbour is lane i - 1, lane 0's the last pixel of the vector before. One
      // shift settles every lone one; a run of them needs one shift more per further pixel.
      const __m256i left = _mm256_and_si256(_mm256_cmpeq_epi32(row, own), _mm256_cmpeq_epi32(dx, _mm256_setzero_si256()));
      const __m256i carried = _mm256_permutevar8x32_epi32(before, rotate);
      pixels = _mm256_blendv_epi8(pixels, ShiftedIn(pixels, carried, rotate), left);
      const auto lanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(left)));
      for (unsigned run = lanes & (lanes << 1u); run != 0; run &= run << 1u) {
        pixels = _mm256_blendv_epi8(pixels, ShiftedIn(pixels, carried, rotate), left);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + k), pixels);
      before = pixels;
    }
    FinishRow(sources, seed, out);

    // The new row into the screen, eight pixels (24 bytes) a store: each store's last eight bytes
    // are overwritten by the next, the last ones by the tail's pixels.
    std::uint8_t* screenRow = pass.screen[y];
    for (std::size_t k = 0; k < kVectorWidth; k += kLanes) {
      __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + 1 + k));
      pixels = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, packBytes), packHalves);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(screenRow + 3 * (k + 1)), pixels);
    }
    StoreTail(out, screenRow);

    seed = NextRowSeed(seed);
  }
  return seed;
}

}  // namespace Dissolve

#endif

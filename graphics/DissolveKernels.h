// graphics/DissolveKernels.h -- what the dissolve's kernels share: the row geometry, the jump table
// of the generator, and the wide kernels (each in its own file, compiled for its instruction set).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/Random.h"
#include "runtime/FormLayout.h"

namespace Dissolve {

// The stage's surfaces are the picture area's size.
using Runtime::kPictureHeight;
using Runtime::kPictureWidth;
constexpr int kInnerWidth = kPictureWidth - 2;
constexpr int kDrawsPerRow = 3 * kInnerWidth;
// RandomBelow(3) of a seed s is floor(3 s / 2^32): 0 up to this bound, 1 up to the next, else 2.
constexpr std::uint32_t kThirdBound = 0x55555555u;     // largest s with 3 s < 2^32
constexpr std::uint32_t kTwoThirdsBound = 0xAAAAAAAAu;  // largest s with 3 s < 2^33
// A pixel's source is one of six rows (the screen's rows above, at and below it, then the page's),
// numbered r * 3 + dy + 1, and one of three columns, dx + 1. Row 1, column 0 is the pixel just
// written, whose new colour only the row being built holds.
constexpr int kOwnRow = 1;

// The dissolve draws three numbers per inner pixel: r = RandomBelow(2), then dy and dx from
// RandomBelow(3). With the generator s' = a s + c, the j-th seed of a row, from the row's first seed
// s0, is a^j s0 + c (a^(j-1) + ... + 1): with those pairs tabled once for the 3 x 598 draws of a
// row, every pixel's numbers follow from s0 without a chain of dependent multiplications. Draw d
// (0 r, 1 dy, 2 dx) of inner pixel k uses seed 3 k + d + 1, multiplier[d][k] * s0 + increment[d][k].
// Each row of the table is padded to whole 64-byte lines, so every row starts aligned for vector loads.
constexpr std::size_t kTableWidth = (kInnerWidth + 15) / 16 * 16;
struct JumpTable {
  alignas(64) std::array<std::uint32_t, kTableWidth> multiplier[3]{};
  alignas(64) std::array<std::uint32_t, kTableWidth> increment[3]{};
  std::uint32_t rowMultiplier = 1u;  // the whole row, to the next row's first seed
  std::uint32_t rowIncrement = 0u;
};

constexpr JumpTable MakeJumpTable() {
  JumpTable table;
  std::uint32_t multiplier = 1u, increment = 0u;
  for (int j = 0; j < kDrawsPerRow; ++j) {
    multiplier *= Host::kRandomMultiplier;
    increment = increment * Host::kRandomMultiplier + 1u;
    table.multiplier[j % 3][static_cast<std::size_t>(j / 3)] = multiplier;
    table.increment[j % 3][static_cast<std::size_t>(j / 3)] = increment;
  }
  table.rowMultiplier = multiplier;
  table.rowIncrement = increment;
  return table;
}
inline constexpr JumpTable kJump = MakeJumpTable();

constexpr std::uint32_t NextRowSeed(std::uint32_t seed) { return kJump.rowMultiplier * seed + kJump.rowIncrement; }

// Source row (0 to 5) and column (0 to 2) of inner pixel k of a row whose first seed is given.
struct Draw {
  int row;
  int column;
};
constexpr Draw DrawOf(std::uint32_t seed, std::size_t k) {
  const std::uint32_t s1 = kJump.multiplier[0][k] * seed + kJump.increment[0][k];
  const std::uint32_t s2 = kJump.multiplier[1][k] * seed + kJump.increment[1][k];
  const std::uint32_t s3 = kJump.multiplier[2][k] * seed + kJump.increment[2][k];
  const int dy = (s2 > kThirdBound) + (s2 > kTwoThirdsBound);
  const int dx = (s3 > kThirdBound) + (s3 > kTwoThirdsBound);
  return {static_cast<int>(s1 >> 31) * 3 + dy, dx};
}

// One pass, as the wide kernels take it: the row addresses of both 600 x 400 surfaces, base is
// screen[0] and every row of both lies within 2^30 bytes of it. Returns the seed after the pass.
struct Pass {
  std::uint8_t* const* screen;
  const std::uint8_t* const* page;
  std::uint32_t seed;
};

// Row y as the wide kernels read it: its six source rows, their byte offsets from the screen's
// first row (a vector's worth, the unused ones 0), and the rows two below, which the next row reads
// first, to fetch ahead.
struct RowSources {
  const std::uint8_t* rows[6];
  alignas(64) std::int32_t offsets[16];
  const std::uint8_t* screenAhead;
  const std::uint8_t* pageAhead;
};

inline RowSources SourcesOf(const Pass& pass, int y) {
  RowSources sources{{pass.screen[y - 1], pass.screen[y], pass.screen[y + 1], pass.page[y - 1], pass.page[y],
                      pass.page[y + 1]},
                     {},
                     pass.screen[y + 2 < kPictureHeight ? y + 2 : kPictureHeight - 1],
                     pass.page[y + 2 < kPictureHeight ? y + 2 : kPictureHeight - 1]};
  const auto base = reinterpret_cast<std::uintptr_t>(pass.screen[0]);
  for (int i = 0; i < 6; ++i) {
    sources.offsets[i] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(sources.rows[i]) - base);
  }
  return sources;
}

// A row being built: out[0] and out[599] are its borders, out[k + 1] inner pixel k, 0x??RRGGBB.
inline void StartRow(const RowSources& sources, std::uint32_t* out) {
  out[0] = 0;
  std::memcpy(out, sources.rows[kOwnRow], 3);
}

// The last pixels of a row, which the wide kernels copy one by one after their vectors: the last
// inner pixel may read the last pixel of a surface, where a four-byte load would run past the buffer.
constexpr int kScalarTail = 6;

// The row's last inner pixels (out[k] holds the pixel just written) and its right border.
inline void FinishRow(const RowSources& sources, std::uint32_t seed, std::uint32_t* out) {
  for (std::size_t k = kInnerWidth - kScalarTail; k < kInnerWidth; ++k) {
    const Draw draw = DrawOf(seed, k);
    if (draw.row == kOwnRow && draw.column == 0) {
      out[k + 1] = out[k];
    } else {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, sources.rows[draw.row] + 3 * (k + static_cast<std::size_t>(draw.column)), 3);
      out[k + 1] = pixel;
    }
  }
  out[kPictureWidth - 1] = 0;
  std::memcpy(out + kPictureWidth - 1, sources.rows[kOwnRow] + 3 * (kPictureWidth - 1), 3);
}

// The last inner pixels of a finished row into the screen, after the kernel's vector stores.
inline void StoreTail(const std::uint32_t* out, std::uint8_t* screenRow) {
  for (std::size_t k = kInnerWidth - kScalarTail; k < kInnerWidth; ++k) {
    std::memcpy(screenRow + 3 * (k + 1), out + k + 1, 3);
  }
}

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VESTREL_WIDE_DISSOLVE 1
std::uint32_t StepAvx2(const Pass& pass);
std::uint32_t StepAvx512(const Pass& pass);
#endif

}  // namespace Dissolve

// graphics/Dissolve.cpp -- the dissolve pass: the portable walk, and the choice of kernel.
#include "graphics/Dissolve.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "graphics/DissolveKernels.h"
#include "host/Random.h"

namespace Dissolve {
namespace {

static_assert(kJump.multiplier[2][1] * 7u + kJump.increment[2][1] ==
              Host::NextRandomSeed(Host::NextRandomSeed(Host::NextRandomSeed(Host::NextRandomSeed(
                  Host::NextRandomSeed(Host::NextRandomSeed(7u)))))));

// Farthest a row of the page may lie from the screen's first row for the wide kernels: the AVX2
// kernel's gathers take 32-bit signed offsets, and this is well inside their range.
constexpr std::uintptr_t kGatherReach = std::uintptr_t{1} << 30;

// Draws one row's numbers from the row's first seed: per inner pixel, which of 18 neighbours its
// colour comes from, numbered (r * 3 + dy + 1) * 3 + dx + 1. On x86-64 with GCC a second copy is
// compiled for AVX2 (eight lanes and a native 32-bit multiply) and picked at load time; Windows
// executables have no such load-time choice, so there the one plain copy serves (same numbers).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
__attribute__((target_clones("avx2", "default")))
#endif
void DrawRowNeighbours(std::uint32_t seed, std::uint8_t* neighbour) {
  for (std::size_t k = 0; k < kInnerWidth; ++k) {
    const Draw draw = DrawOf(seed, k);
    neighbour[k] = static_cast<std::uint8_t>(draw.row * 3 + draw.column);
  }
}

std::uint32_t PortableStep(MyCg::RowTable& screen, const MyCg::RowTable& page, std::uint32_t seed) {
  constexpr int kLeftNeighbour = kOwnRow * 3;  // r = 0, dy = 0, dx = -1: the pixel just written
  std::array<std::uint8_t, kInnerWidth> neighbour;
  // The new row is built here and copied back once it is whole, so the row keeps its old pixels
  // for the neighbours that have not been rewritten yet. Its pixels are written four bytes at a
  // time (the fourth is overwritten by the next pixel), hence the spare bytes.
  std::array<std::uint8_t, 3 * kPictureWidth + 4> row;
  for (std::size_t y = 1; y < kPictureHeight - 1; ++y) {
    DrawRowNeighbours(seed, neighbour.data());
    seed = NextRowSeed(seed);

    // Neighbour n of pixel x lies at from[n] + 3 (x - 1): the rows above, at and below y of the
    // screen, then of the page, each one column to the left, at, and to the right. The row above
    // is already final; the pixel to the left has its new colour only in the row being built.
    const std::uint8_t* rows[6] = {screen[y - 1], screen[y], screen[y + 1], page[y - 1], page[y], page[y + 1]};
    const std::uint8_t* from[18];
    for (int n = 0; n < 18; ++n) from[n] = rows[n / 3] + 3 * (n % 3);
    from[kLeftNeighbour] = row.data();
    std::memcpy(row.data(), rows[kOwnRow], 3);  // the border pixel, left of the first inner one

    // A four-byte read stays inside its source row up to x = 597 (source column 598 at most);
    // the last pixel is copied with three. The left neighbour is read from the row being built,
    // overlapping the bytes written, hence memmove.
    for (std::size_t x = 1; x < kInnerWidth; ++x) {
      std::memmove(row.data() + 3 * x, from[neighbour[x - 1]] + 3 * (x - 1), 4);
    }
    std::memmove(row.data() + 3 * kInnerWidth, from[neighbour[kInnerWidth - 1]] + 3 * (kInnerWidth - 1), 3);
    std::memcpy(screen[y] + 3, row.data() + 3, 3 * kInnerWidth);
  }
  return seed;
}

bool Has(Kernel kernel) {
  for (Kernel available : AvailableKernels()) {
    if (available == kernel) return true;
  }
  return false;
}

bool WithinReach(const std::uint8_t* from, const std::uint8_t* to) {
  const auto a = reinterpret_cast<std::uintptr_t>(from), b = reinterpret_cast<std::uintptr_t>(to);
  return (a > b ? a - b : b - a) <= kGatherReach;
}

}  // namespace

const std::vector<Kernel>& AvailableKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{Kernel::portable};
#ifdef VESTREL_WIDE_DISSOLVE
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) list.push_back(Kernel::avx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")) {
      list.push_back(Kernel::avx512);
    }
#endif
    return list;
  }();
  return kernels;
}

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::avx2: return "avx2";
    case Kernel::avx512: return "avx512";
    default: return "portable";
  }
}

Kernel KernelFor(const MyCg::RowTable& screen, const MyCg::RowTable& page) {
  const Kernel widest = AvailableKernels().back();
  if (widest == Kernel::portable || screen.empty() || page.empty()) return Kernel::portable;
  // Each surface is one block from its first row to its last.
  const std::uint8_t* base = screen.front();
  const bool reachable = WithinReach(base, screen.back()) && WithinReach(base, page.front()) &&
                         WithinReach(base, page.back());
  return reachable ? widest : Kernel::portable;
}

void Step(MyCg::RowTable& screen, const MyCg::RowTable& page) { StepWith(KernelFor(screen, page), screen, page); }

void StepWith(Kernel kernel, MyCg::RowTable& screen, const MyCg::RowTable& page) {
  if (!Has(kernel)) throw std::invalid_argument(std::string("no ") + KernelName(kernel) + " kernel here");
  if (screen.size() != kPictureHeight || page.size() != kPictureHeight) return;
  const std::uint32_t seed = Host::RandomSeed();
#ifdef VESTREL_WIDE_DISSOLVE
  if (kernel != Kernel::portable) {
    const Pass pass{screen.data(), page.data(), seed};
    Host::SetRandomSeed(kernel == Kernel::avx512 ? StepAvx512(pass) : StepAvx2(pass));
    return;
  }
#endif
  Host::SetRandomSeed(PortableStep(screen, page, seed));
}

}  // namespace Dissolve

// Wide loads at the edges of memory: the dissolve's kernels and the 32-bit conversion on pixels
// that end where readable memory ends, and a page too far from the screen for the dissolve's
// 32-bit offsets.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Dissolve.h"
#include "graphics/DissolveKernels.h"
#include "graphics/MyCg.h"
#include "host/Random.h"
#include "image/Xrgb.h"
#include "tests/support/ReferenceDissolve.h"

namespace {

constexpr std::size_t kStride = 3 * 600;
constexpr std::size_t kSurfaceBytes = kStride * 400;

// A reserved stretch of address space, unreadable until parts of it are opened.
class Reservation {
 public:
  explicit Reservation(std::size_t bytes) : bytes_(bytes) {
    void* start = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    start_ = start == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(start);
  }
  ~Reservation() {
    if (start_ != nullptr) munmap(start_, bytes_);
  }
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;

  std::uint8_t* Start() const { return start_; }
  // A 600 x 400 surface whose last byte is the last readable one before `end` (a page boundary);
  // the page after it stays unreadable.
  MyCg::RowTable SurfaceEndingAt(std::size_t end) const {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t first = (end - kSurfaceBytes) / page * page;
    EXPECT_EQ(mprotect(start_ + first, end - first, PROT_READ | PROT_WRITE), 0);
    MyCg::RowTable rows(400);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = start_ + end - kSurfaceBytes + kStride * y;
    return rows;
  }

 private:
  std::uint8_t* start_ = nullptr;
  std::size_t bytes_;
};

void FillNoise(const MyCg::RowTable& rows, std::uint32_t seed) {
  for (std::uint8_t* row : rows) {
    for (std::size_t i = 0; i < kStride; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<std::uint8_t>(seed >> 24);
    }
  }
}

std::vector<std::uint8_t> Copy(const MyCg::RowTable& rows) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint8_t* row : rows) bytes.insert(bytes.end(), row, row + kStride);
  return bytes;
}

// The draw of the last inner pixel of row 398 in a pass from this seed.
Dissolve::Draw LastDraw(std::uint32_t seed) {
  for (int y = 1; y < 398; ++y) seed = Dissolve::NextRowSeed(seed);
  return Dissolve::DrawOf(seed, Dissolve::kInnerWidth - 1);
}

// Runs a pass by the given kernel and by the plain walk from the same seed and surfaces.
void ExpectPlainWalk(Dissolve::Kernel kernel, MyCg::RowTable& screen, const MyCg::RowTable& page, std::uint32_t seed) {
  FillNoise(screen, seed ^ 0x2468u);
  FillNoise(page, seed ^ 0x1357u);
  std::vector<std::uint8_t> expected = Copy(screen);
  MyCg::RowTable expectedRows(400);
  for (std::size_t y = 0; y < expectedRows.size(); ++y) expectedRows[y] = expected.data() + kStride * y;
  MyCg::RowTable pageRows = page;
  Host::SetRandomSeed(seed);
  Reference::DissolveStep(expectedRows, pageRows);
  const std::uint32_t expectedSeed = Host::RandomSeed();
  Host::SetRandomSeed(seed);
  Dissolve::StepWith(kernel, screen, page);
  EXPECT_EQ(Host::RandomSeed(), expectedSeed);
  EXPECT_TRUE(Copy(screen) == expected);
}

// Every kernel, with the screen and the page each ending right before an unreadable page: seeds
// that take the last pixel of either surface read no byte past it.
TEST(DissolveBounds, NoKernelReadsPastTheLastPixelOfASurface) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t span = (kSurfaceBytes / page + 3) * page;
  Reservation memory(2 * span);
  ASSERT_NE(memory.Start(), nullptr);
  MyCg::RowTable screen = memory.SurfaceEndingAt(span - page);
  MyCg::RowTable pageRows = memory.SurfaceEndingAt(2 * span - page);
  // Seeds whose last inner pixel of row 398 copies the pixel below right: from the screen, from the page.
  std::vector<std::uint32_t> seeds;
  for (int row : {2, 5}) {
    std::uint32_t seed = 0;
    while (LastDraw(seed).row != row || LastDraw(seed).column != 2) ++seed;
    seeds.push_back(seed);
  }
  for (Dissolve::Kernel kernel : Dissolve::AvailableKernels()) {
    for (std::uint32_t seed : seeds) {
      SCOPED_TRACE(std::string(Dissolve::KernelName(kernel)) + " seed " + std::to_string(seed));
      ExpectPlainWalk(kernel, screen, pageRows, seed);
    }
  }
}

TEST(DissolveBounds, APageFartherThanTheOffsetsReachTakesThePortableWalk) {
  constexpr std::size_t kFar = (std::size_t{1} << 30) + (std::size_t{4} << 20);
  Reservation memory(kFar + 2 * kSurfaceBytes);
  ASSERT_NE(memory.Start(), nullptr);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  MyCg::RowTable screen = memory.SurfaceEndingAt((kSurfaceBytes / page + 1) * page);
  MyCg::RowTable farPage = memory.SurfaceEndingAt((kFar + kSurfaceBytes) / page * page);
  EXPECT_EQ(Dissolve::KernelFor(screen, farPage), Dissolve::Kernel::portable);
  for (std::uint32_t seed : {3u, 0xDEADBEEFu}) {
    SCOPED_TRACE(seed);
    ExpectPlainWalk(Dissolve::KernelFor(screen, farPage), screen, farPage, seed);
  }
  // The same screen with a page close by takes the widest kernel.
  MyCg::RowTable nearPage = memory.SurfaceEndingAt(3 * ((kSurfaceBytes / page + 1) * page));
  EXPECT_EQ(Dissolve::KernelFor(screen, nearPage), Dissolve::AvailableKernels().back());
}

// Every way of the conversion, on rows whose last pixel ends right before an unreadable page.
TEST(XrgbBounds, NoWayReadsPastTheLastPixel) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  Reservation memory(4 * page);
  ASSERT_NE(memory.Start(), nullptr);
  ASSERT_EQ(mprotect(memory.Start(), 3 * page, PROT_READ | PROT_WRITE), 0);
  std::vector<std::uint8_t> out(4 * 64 * 2);
  for (Image::XrgbWay way : {Image::XrgbWay::portable, Image::XrgbWay::ssse3, Image::XrgbWay::avx2}) {
    for (int width : {1, 4, 5, 8, 9, 16, 33, 64}) {
      SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " width " + std::to_string(width));
      const std::size_t bytes = 3 * static_cast<std::size_t>(width);
      // Two rows: the second ends at the unreadable page.
      std::uint8_t* last = memory.Start() + 3 * page - bytes;
      std::uint8_t* first = last - bytes;
      for (std::size_t i = 0; i < 2 * bytes; ++i) first[i] = static_cast<std::uint8_t>(7 * i + 1);
      if (!Image::ConvertToXrgbWith(way, first, bytes, out.data(), 4 * 64, width, 2)) continue;
      for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* pixel = first + bytes * static_cast<std::size_t>(row) + 3 * static_cast<std::size_t>(x);
          std::uint32_t shown = 0;
          std::memcpy(&shown, out.data() + 4 * 64 * static_cast<std::size_t>(row) + 4 * static_cast<std::size_t>(x), 4);
          ASSERT_EQ(shown, pixel[0] | pixel[1] << 8 | pixel[2] << 16) << x << ", " << row;
        }
      }
    }
  }
}

}  // namespace

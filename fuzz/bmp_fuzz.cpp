// fuzz/bmp_fuzz.cpp -- feeds arbitrary bytes to the BMP reader; only its own errors may come out,
// and the corner a caller keeps (as the stage does) must be that corner of the whole picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "host/BmpReader.h"
#include "host/Errors.h"

namespace {

std::optional<Host::DecodedBitmap> Decode(std::span<const std::uint8_t> bytes, Host::KeptArea kept) {
  try {
    Host::DecodedBitmap picture = Host::DecodeBmp(bytes, kept);
    // Touch the last byte so a short buffer shows up under AddressSanitizer.
    if (!picture.rows.empty()) {
      [[maybe_unused]] volatile std::uint8_t last = picture.rows.back();
    }
    return picture;
  } catch (const Host::InvalidBitmapError&) {
  } catch (const Host::StreamReadError&) {
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<Host::DecodedBitmap> whole = Decode(bytes, {});
  // The stage's area, and a small one that cuts most pictures in both directions.
  for (const Host::KeptArea kept : {Host::KeptArea{600, 400}, Host::KeptArea{static_cast<int>(size % 7) + 1, 3}}) {
    const std::optional<Host::DecodedBitmap> corner = Decode(bytes, kept);
    if (whole.has_value() != corner.has_value()) std::abort();
    if (!whole) continue;
    if (corner->width != std::min(kept.width, whole->width) || corner->height != std::min(kept.height, whole->height)) {
      std::abort();
    }
    const std::size_t wholeStride = Host::BitmapStride(whole->width);
    const std::size_t cornerStride = Host::BitmapStride(corner->width);
    for (int y = 0; y < corner->height; ++y) {
      if (std::memcmp(corner->rows.data() + cornerStride * static_cast<std::size_t>(y),
                      whole->rows.data() + wholeStride * static_cast<std::size_t>(y),
                      3 * static_cast<std::size_t>(corner->width)) != 0) {
        std::abort();
      }
    }
  }
  return 0;
}

// fuzz/bmp_fuzz.cpp -- feeds arbitrary bytes to the BMP reader; only its own errors may come out,
// and the corner a caller keeps (as the stage does) must be that corner of the whole picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "image/BmpReader.h"
#include "image/ImageErrors.h"
#include "runtime/FormLayout.h"

namespace {

std::optional<Image::DecodedBitmap> Decode(std::span<const std::uint8_t> bytes, Image::KeptArea kept) {
  try {
    Image::DecodedBitmap picture = Image::DecodeBmp(bytes, kept);
    // Touch the last byte so a short buffer shows up under AddressSanitizer.
    if (!picture.rows.empty()) {
      [[maybe_unused]] volatile std::uint8_t last = picture.rows.back();
    }
    return picture;
  } catch (const Image::InvalidBitmap&) {
  } catch (const Image::TruncatedBitmap&) {
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<Image::DecodedBitmap> whole = Decode(bytes, {});
  // The stage's area, and a small one that cuts most pictures in both directions.
  for (const Image::KeptArea kept : {Image::KeptArea{Runtime::kPictureWidth, Runtime::kPictureHeight}, Image::KeptArea{static_cast<int>(size % 7) + 1, 3}}) {
    const std::optional<Image::DecodedBitmap> corner = Decode(bytes, kept);
    if (whole.has_value() != corner.has_value()) std::abort();
    if (!whole) continue;
    if (corner->width != std::min(kept.width, whole->width) || corner->height != std::min(kept.height, whole->height)) {
      std::abort();
    }
    const std::size_t wholeStride = Image::BitmapStride(whole->width);
    const std::size_t cornerStride = Image::BitmapStride(corner->width);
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

// host/Bitmap.cpp -- bitmap storage, resizing and block copies.
#include "host/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "host/Errors.h"

namespace Host {
namespace {

// Rows are padded to a multiple of 4 bytes, 3 bytes per pixel: width 5 gives 15 + 3 = 18, masked
// down to 16; width 4 gives 12 + 3 = 15, masked down to 12.
std::size_t StrideFor(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace

void TBitmap::Resize(int width, int height) {
  // Negative sizes clamp to 0, so a 0 x 0 bitmap has an empty pixel vector.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns early and keeps the pixels as they are.
  if (width == width_ && height == height_) return;
  std::size_t stride = StrideFor(width);
  // Area that the old picture does not cover comes out as 0xFF bytes.
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height), 0xFF);
  // Only the top-left overlap of the old and new sizes is copied, row by row, because the two
  // strides differ.
  int keepRows = std::min(height, height_);
  std::size_t keepBytes = static_cast<std::size_t>(std::min(width, width_)) * 3;
  for (int row = 0; row < keepRows; ++row) {
    std::memcpy(pixels.data() + stride * static_cast<std::size_t>(row),
                pixels_.data() + stride_ * static_cast<std::size_t>(row), keepBytes);
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

// Each setter changes one side through Resize, so each keeps the same overlap and fill.
void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

// bgrRows holds rows packed without padding, width * 3 bytes each, top-down; the padding bytes of
// each new row are zeroed.
void TBitmap::Assign(int width, int height, const std::vector<std::uint8_t>& bgrRows) {
  std::size_t stride = StrideFor(width);
  std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height), 0);
  for (int row = 0; row < height; ++row) {
    std::memcpy(pixels.data() + stride * static_cast<std::size_t>(row),
                bgrRows.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

std::uint8_t* RowAddress(TBitmap& bitmap, int row) {
  // Rows outside 0 to Height() - 1 raise RangeError instead of giving an address.
  if (row < 0 || row >= bitmap.Height()) throw RangeError();
  return bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(row);
}

void BitBlt(TBitmap& destination, int x, int y, int width, int height, const TBitmap& source, int sx,
            int sy, TRasterOp) {
  // Clip against the source, then against the destination, moving both origins together.
  if (sx < 0) { x -= sx; width += sx; sx = 0; }
  if (sy < 0) { y -= sy; height += sy; sy = 0; }
  // A negative origin moves both origins by the same amount and shrinks the size: sx = -2, x = 5,
  // width = 10 becomes sx = 0, x = 7, width = 8.
  if (x < 0) { sx -= x; width += x; x = 0; }
  if (y < 0) { sy -= y; height += y; y = 0; }
  // The size is then cut to what is left of each bitmap past its origin.
  width = std::min({width, source.Width() - sx, destination.Width() - x});
  height = std::min({height, source.Height() - sy, destination.Height() - y});
  // A rectangle clipped to nothing copies nothing.
  if (width <= 0 || height <= 0) return;
  std::size_t bytes = static_cast<std::size_t>(width) * 3;
  for (int row = 0; row < height; ++row) {
    // memmove accepts overlapping byte ranges, as when source and destination are the same bitmap.
    std::memmove(destination.Pixels() + destination.Stride() * static_cast<std::size_t>(y + row) +
                     static_cast<std::size_t>(x) * 3,
                 source.Pixels() + source.Stride() * static_cast<std::size_t>(sy + row) +
                     static_cast<std::size_t>(sx) * 3,
                 bytes);
  }
}

}  // namespace Host

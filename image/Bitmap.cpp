// image/Bitmap.cpp -- bitmap storage, resizing and block copies.
#include "image/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "image/ImageErrors.h"

namespace Image {

std::size_t BitmapStride(int width) {
  return (static_cast<std::size_t>(std::max(width, 0)) * 3 + 3) & ~std::size_t{3};
}

void TBitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::size_t stride = BitmapStride(width);
  PixelRows pixels(stride * static_cast<std::size_t>(height), 0xFF);
  int keepRows = std::min(height, height_);
  std::size_t keepBytes = static_cast<std::size_t>(std::min(width, width_)) * 3;
  // A bitmap 0 pixels wide holds no bytes at all, so there is nothing to copy from it.
  if (keepBytes > 0) {
    for (int row = 0; row < keepRows; ++row) {
      std::memcpy(pixels.data() + stride * static_cast<std::size_t>(row),
                  pixels_.data() + stride_ * static_cast<std::size_t>(row), keepBytes);
    }
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

void TBitmap::Adopt(int width, int height, PixelRows&& rows, TPixelFormat format) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::size_t stride = BitmapStride(width);
  if (rows.size() != stride * static_cast<std::size_t>(height)) throw RowOutOfRange();
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(rows);
  format_ = format;
}

std::uint8_t* RowAddress(TBitmap& bitmap, int row) {
  if (row < 0 || row >= bitmap.Height()) throw RowOutOfRange();
  return bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(row);
}

BlitArea ClipBlit(int destinationWidth, int destinationHeight, int x, int y, int width, int height, int sourceWidth,
                  int sourceHeight, int sx, int sy) {
  // Clip in 64 bits so no combination of coordinates can overflow: first against the source,
  // then against the destination, moving both origins together.
  std::int64_t dx = x, dy = y, w = width, h = height, fx = sx, fy = sy;
  if (fx < 0) { dx -= fx; w += fx; fx = 0; }
  if (fy < 0) { dy -= fy; h += fy; fy = 0; }
  if (dx < 0) { fx -= dx; w += dx; dx = 0; }
  if (dy < 0) { fy -= dy; h += dy; dy = 0; }
  w = std::min({w, sourceWidth - fx, destinationWidth - dx});
  h = std::min({h, sourceHeight - fy, destinationHeight - dy});
  if (w <= 0 || h <= 0) return BlitArea();
  // Inside both bitmaps every value fits in an int again.
  return {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(fx),
          static_cast<int>(fy), static_cast<int>(w),  static_cast<int>(h)};
}

void BitBlt(TBitmap& destination, int x, int y, int width, int height, const TBitmap& source, int sx,
            int sy, TRasterOp) {
  const BlitArea area =
      ClipBlit(destination.Width(), destination.Height(), x, y, width, height, source.Width(), source.Height(), sx, sy);
  if (area.width == 0 || area.height == 0) return;
  const std::size_t bytes = static_cast<std::size_t>(area.width) * 3;
  auto copyRow = [&](int row) {
    std::memmove(destination.Pixels() + destination.Stride() * static_cast<std::size_t>(area.y + row) +
                     static_cast<std::size_t>(area.x) * 3,
                 source.Pixels() + source.Stride() * static_cast<std::size_t>(area.sy + row) +
                     static_cast<std::size_t>(area.sx) * 3,
                 bytes);
  };
  // Within one bitmap, a copy downwards goes bottom row first so no row is read after it was
  // overwritten; memmove takes care of overlap inside a row.
  if (&destination == &source && area.y > area.sy) {
    for (int row = area.height - 1; row >= 0; --row) copyRow(row);
  } else {
    for (int row = 0; row < area.height; ++row) copyRow(row);
  }
}

}  // namespace Image

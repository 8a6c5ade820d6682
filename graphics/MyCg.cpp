// graphics/MyCg.cpp -- pixel surfaces with row tables.
#include "graphics/MyCg.h"

#include <cstring>

namespace MyCg {

void BuildRowTable(Image::TBitmap& bitmap, RowTable& rows) {
  // The format is set before any address is taken, so each entry matches the three-bytes-per-pixel
  // layout that FillSurface writes.
  bitmap.SetPixelFormat(Image::TPixelFormat::pf24bit);
  rows.resize(static_cast<std::size_t>(bitmap.Height()));
  for (int i = 0; i < bitmap.Height(); ++i) rows[static_cast<std::size_t>(i)] = Image::RowAddress(bitmap, i);
}

void ResizeSurface(Image::TBitmap& bitmap, RowTable& rows, int width, int height) {
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  // Rebuilt after every resize, since addresses taken before it may point at pixels the bitmap no
  // longer uses.
  BuildRowTable(bitmap, rows);
}

void FillSurface(Image::TBitmap& bitmap, RowTable& rows, int width, Image::TColor colour, int height) {
  ResizeSurface(bitmap, rows, width, height);
  // Stored blue, green, red, the 24-bit byte order: RGB(255, 0, 0) gives {0, 0, 255}.
  const std::uint8_t pixel[3] = {Image::BlueOf(colour), Image::GreenOf(colour), Image::RedOf(colour)};
  for (std::uint8_t* row : rows) {
    for (int x = 0; x < bitmap.Width(); ++x) std::memcpy(row + 3 * x, pixel, 3);
  }
}

void CopySurface(Image::TBitmap& dest, const Image::TBitmap& source, Image::TRasterOp operation) {
  // Dest keeps its size; only the part the source covers changes.
  Image::BitBlt(dest, 0, 0, source.Width(), source.Height(), source, 0, 0, operation);
}

}  // namespace MyCg

// graphics/MyCg.h -- pixel surfaces: 24-bit bitmaps reached through a table of row addresses.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Bitmap.h"

namespace MyCg {

// Entry i is the address of the first pixel of row i, counted from the top.
using RowTable = std::vector<std::uint8_t*>;

// Sets the bitmap to 24 bits and fills rows with its row addresses (one per row).
void BuildRowTable(Image::TBitmap& bitmap, RowTable& rows);
// Sets width, then height (picture kept at the top-left, new area white), then BuildRowTable.
void ResizeSurface(Image::TBitmap& bitmap, RowTable& rows, int width, int height);
// ResizeSurface, then every pixel := colour.
void FillSurface(Image::TBitmap& bitmap, RowTable& rows, int width, Image::TColor colour, int height);
// BitBlt of the whole source onto dest at 0, 0.
void CopySurface(Image::TBitmap& dest, const Image::TBitmap& source, Image::TRasterOp operation);

}  // namespace MyCg

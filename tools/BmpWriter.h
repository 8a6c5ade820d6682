// tools/BmpWriter.h -- the bytes of BMP files: the preview tool's pictures, and test and benchmark
// inputs that change one header field at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/Bitmap.h"

namespace BmpWriter {

// Every field of a BMP file that a writer may want to set. The defaults make a 1 x 1 24-bit
// Windows file; pixels are the stored rows exactly as they go into the file.
struct BmpFields {
  std::uint32_t headerSize = 40;  // 12 writes the OS/2 1.x header with 16-bit sizes
  std::int32_t width = 1;
  std::int32_t height = 1;  // positive: rows bottom-up
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::vector<std::uint32_t> masks;    // after a 40-byte header, or inside a longer one
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> pixels;
  std::optional<std::uint32_t> pixelOffset;  // default: right after the colour table
  char signature[2] = {'B', 'M'};
};

// The bytes of a BMP file with these fields.
std::vector<std::uint8_t> EncodeBmp(const BmpFields& fields);

// The fields of an uncompressed 24-bit bottom-up file holding the bitmap's picture.
BmpFields Bmp24Fields(const Image::TBitmap& bitmap);

}  // namespace BmpWriter

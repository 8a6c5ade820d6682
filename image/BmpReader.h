// image/BmpReader.h -- decoding Windows and OS/2 BMP files into 24-bit bitmap rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/Bitmap.h"

namespace Image {

// Largest picture the reader accepts: each side at most this many pixels...
constexpr int kMaxBitmapSide = 16384;
// ...and at most this many pixels in all.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

// The part of a picture that a caller keeps: the top-left corner, at most this wide and this high.
struct KeptArea {
  int width = kMaxBitmapSide;
  int height = kMaxBitmapSide;
};

// A decoded picture, laid out as TBitmap keeps it: rows top-down, BitmapStride(width) bytes each.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  TPixelFormat format = TPixelFormat::pfDevice;  // pf24bit for 16 bits per pixel and more
  PixelRows rows;
};

// The largest picture's pixel data (2^26 pixels of 4 bytes, or of run-length data) is about 256
// MiB; a file need not be read further than that plus room for headers, colour table and a gap
// before the pixels.
constexpr std::uint64_t kMaxBmpFileBytes = std::uint64_t{320} << 20;
// The bytes that tell how long a BMP's headers are: the file header and the information header's size.
constexpr std::size_t kBmpPrefixBytes = 18;

// Decodes the bytes of a BMP file. No bytes give a 0 x 0 picture. Raises InvalidBitmap for
// anything that is not a BMP this reader supports (including sizes over the limits above) and
// TruncatedBitmap when the bytes end inside the headers or the colour table. Pixel data cut
// short leaves the missing pixels black. With a kept area, only that corner of the picture is
// decoded and returned (its size the smaller of the two in each direction); the checks and errors
// are those of the whole picture.
DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes, KeptArea kept = {});

// How many bytes from the start of a file the picture needs, judged from its first bytes: more
// than they hold while the headers are incomplete (kBmpPrefixBytes while fewer are given), and
// never more than the whole picture uses, so a file read that far decodes as the whole file would.
// Raises InvalidBitmap as soon as the bytes show that the file is no BMP the reader takes.
std::uint64_t BytesNeeded(std::span<const std::uint8_t> prefix);

}  // namespace Image

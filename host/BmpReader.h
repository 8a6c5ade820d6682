// host/BmpReader.h -- decoding Windows and OS/2 BMP files into 24-bit bitmap rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/Bitmap.h"

namespace Host {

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

// Decodes the bytes of a BMP file. No bytes give a 0 x 0 picture. Raises InvalidBitmapError for
// anything that is not a BMP this reader supports (including sizes over the limits above) and
// StreamReadError when the bytes end inside the headers or the colour table. Pixel data cut
// short leaves the missing pixels black. With a kept area, only that corner of the picture is
// decoded and returned (its size the smaller of the two in each direction); the checks and errors
// are those of the whole picture.
DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes, KeptArea kept = {});

// Replaces the picture with that of a BMP file at the program path (cp932, "dat\" style), or with
// the kept area of it. Raises BitmapOpenError, InvalidBitmapError or StreamReadError; on error the
// bitmap is unchanged.
void LoadBitmapFile(TBitmap& bitmap, const std::string& path, KeptArea kept = {});

}  // namespace Host

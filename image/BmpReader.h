// image/BmpReader.h -- decoding Windows and OS/2 BMP files into 24-bit bitmap rows.
#pragma once

#include <cstddef>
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

// A file's bytes as the reader takes them, from the start on: pieces it reads, gaps it skips. A file
// on disk and an archive's entry unpacked as it is read both answer it.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the buffer with the next bytes, stopping early only at the end (0 there). A source that
  // fails raises its own error.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Moves on count bytes without reading them; past the end, later reads give nothing.
  virtual void Skip(std::uint64_t count) = 0;
};

// Decodes a BMP file. No bytes give a 0 x 0 picture. Raises InvalidBitmap for anything that is not
// a BMP this reader supports (including sizes over the limits above) and TruncatedBitmap when the
// bytes end inside the headers or the colour table. Pixel data cut short leaves the missing pixels
// black. With a kept area, only that corner of the picture is decoded and returned (its size the
// smaller of the two in each direction); the checks and errors are those of the whole picture.
//
// The source is read only as far as the kept corner needs, and never further than the picture can
// use: the headers and the colour table; of uncompressed pixel data the kept part of each kept row
// (the first rows stored, or the last ones of a picture stored bottom-up), the rest skipped; of
// run-length data everything up to where the kept rows end.
DecodedBitmap DecodeBmp(ByteSource& source, KeptArea kept = {});
// The same for the bytes of a whole file in memory.
DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes, KeptArea kept = {});

}  // namespace Image

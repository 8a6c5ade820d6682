// tools/BmpWriter.cpp -- the bytes of BMP files.
#include "tools/BmpWriter.h"

#include <algorithm>
#include <cstring>

namespace BmpWriter {
namespace {

// Fourteen bytes: the two-byte signature, then the file size, a reserved field and the pixel
// offset, four bytes each.
constexpr std::uint32_t kFileHeaderSize = 14;
// The OS/2 1.x header: its four-byte size field, then width, height, planes and bit count, two
// bytes each.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kRgbMasksHeaderSize = 52;  // the first header long enough to hold the masks
constexpr std::uint32_t kPixelsPerMetre = 3780;    // 96 dots per inch

// Writes the low byte first, as BMP fields are stored, and drops any bits above 16.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

// The header is put together without its four-byte size field and then cut or padded to
// `headerSize`. For a 40-byte header with no masks or palette, 36 bytes follow the size field, and
// the pixels start at 14 + 4 + 36 = 54.
std::vector<std::uint8_t> EncodeBmp(const BmpFields& bmp) {
  // The information header after its size field.
  std::vector<std::uint8_t> header;
  if (bmp.headerSize == kCoreHeaderSize) {
    Put16(header, static_cast<std::uint32_t>(bmp.width));
    Put16(header, static_cast<std::uint32_t>(bmp.height));
    Put16(header, bmp.planes);
    Put16(header, bmp.bitCount);
  } else {
    Put32(header, static_cast<std::uint32_t>(bmp.width));
    Put32(header, static_cast<std::uint32_t>(bmp.height));
    Put16(header, bmp.planes);
    Put16(header, bmp.bitCount);
    Put32(header, bmp.compression);
    Put32(header, static_cast<std::uint32_t>(bmp.pixels.size()));
    Put32(header, kPixelsPerMetre);
    Put32(header, kPixelsPerMetre);
    Put32(header, bmp.colorsUsed);
    Put32(header, 0);  // important colours
    if (bmp.headerSize >= kRgbMasksHeaderSize) {
      for (std::uint32_t mask : bmp.masks) Put32(header, mask);
    }
  }
  // A shorter `headerSize` cuts off trailing fields and a longer one adds zero fields. Below 4 the
  // header is empty, but the size field still says `headerSize`.
  header.resize(bmp.headerSize >= 4 ? bmp.headerSize - 4 : 0, 0);

  // Masks that do not fit in the header, then the colour table (3-byte entries on OS/2 1.x).
  std::vector<std::uint8_t> tail;
  // Masks go after the header when it is too short to hold them, for example a 40-byte header with
  // bit fields.
  if (bmp.headerSize < kRgbMasksHeaderSize) {
    for (std::uint32_t mask : bmp.masks) Put32(tail, mask);
  }
  for (std::uint32_t colour : bmp.palette) {
    tail.push_back(static_cast<std::uint8_t>(colour));
    tail.push_back(static_cast<std::uint8_t>(colour >> 8));
    tail.push_back(static_cast<std::uint8_t>(colour >> 16));
    // Colour table entries take four bytes with a zero fourth byte, except after the 12-byte
    // header.
    if (bmp.headerSize != kCoreHeaderSize) tail.push_back(0);
  }

  const auto natural = static_cast<std::uint32_t>(kFileHeaderSize + 4 + header.size() + tail.size());
  // A given `pixelOffset` replaces the natural one in both the offset field and the file size. The
  // header and tail are written in full either way.
  const std::uint32_t offset = bmp.pixelOffset.value_or(natural);
  std::vector<std::uint8_t> out;
  out.reserve(std::max<std::size_t>(offset, natural) + bmp.pixels.size());
  out.push_back(static_cast<std::uint8_t>(bmp.signature[0]));
  out.push_back(static_cast<std::uint8_t>(bmp.signature[1]));
  Put32(out, static_cast<std::uint32_t>(offset + bmp.pixels.size()));
  Put32(out, 0);  // reserved
  Put32(out, offset);
  Put32(out, bmp.headerSize);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), tail.begin(), tail.end());
  // An offset past the tail is filled with zeros. A smaller offset leaves the pixels after the
  // tail, so the offset points back into it.
  if (offset > out.size()) out.resize(offset, 0);
  out.insert(out.end(), bmp.pixels.begin(), bmp.pixels.end());
  return out;
}

BmpFields Bmp24Fields(const Image::TBitmap& bitmap) {
  BmpFields bmp;
  bmp.width = bitmap.Width();
  bmp.height = bitmap.Height();
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
  const std::size_t stride = Image::BitmapStride(bitmap.Width());
  bmp.pixels.assign(stride * static_cast<std::size_t>(bitmap.Height()), 0);
  // The bitmap keeps its rows top-down with the file's padding, the file bottom-up.
  for (int row = 0; row < bitmap.Height(); ++row) {
    if (rowBytes == 0) break;
    // Bitmap row 0 goes to the last file row: at height 2 it lands at `stride * 1`.
    std::memcpy(bmp.pixels.data() + stride * static_cast<std::size_t>(bitmap.Height() - 1 - row),
                bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(row), rowBytes);
  }
  return bmp;
}

}  // namespace BmpWriter

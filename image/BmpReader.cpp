// host/BmpReader.cpp -- the BMP reader: Windows and OS/2 headers, colour tables, plain,
// bit-field and run-length pixel data, decoded into 24-bit rows.
#include "image/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "image/ImageErrors.h"

namespace Image {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint8_t kSignature[2] = {'B', 'M'};

// Information header sizes. OS/2 1.x has 16-bit sizes and 3-byte colour table entries; the
// Windows headers and OS/2 2.x (any length from 16 to 64 bytes) share the layout of the first
// 40 bytes, and the colour table entries have 4 bytes.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgbMasksHeaderSize = 52;
constexpr std::uint32_t kRgbaMasksHeaderSize = 56;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kOs2MinHeaderSize = 16;
constexpr std::uint32_t kOs2MaxHeaderSize = 64;

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;  // on OS/2 2.x the same value means Huffman 1D
constexpr std::uint32_t kCompressionAlphaBitFields = 6;

// After a 40-byte header, bit-field files carry their masks as a block of their own.
constexpr std::size_t kRgbMasksSize = 12;
constexpr std::size_t kRgbaMasksSize = 16;

constexpr std::size_t kCoreColorSize = 3;
constexpr std::size_t kInfoColorSize = 4;
constexpr int kMaxPaletteColors = 256;

// Run-length data takes at most 2 bytes per pixel (runs of one), 2 more per row for its end and
// 2 for the end of the picture; a delta that skips a single pixel costs 4. Data beyond that much
// is never read: only a stream of runs clipped at the right edge could reach it.
constexpr std::uint64_t kMaxRunLengthBytesPerPixel = 4;
constexpr std::uint64_t kRunLengthBytesPerRow = 2;
constexpr std::uint64_t kRunLengthEndBytes = 2;

// Reads little-endian fields and knows how many bytes remain. Every read through it is part of
// the headers or the colour table, so running out means the file is shorter than its headers.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  std::span<const std::uint8_t> Take(std::size_t count) {
    if (Remaining() < count) throw TruncatedBitmap();
    std::span<const std::uint8_t> taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  std::uint16_t U16() {
    std::span<const std::uint8_t> b = Take(2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t U32() {
    std::span<const std::uint8_t> b = Take(4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The file header: signature, file size, two reserved words, pixel data offset. Only the
// signature and the offset are consulted.
struct FileHeader {
  std::uint32_t pixelOffset = 0;
};

// OS/2 1.x information header (12 bytes).
struct CoreHeader {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
};

// Windows information header (40, 52, 56, 108 or 124 bytes) or OS/2 2.x header (16 to 64 bytes);
// fields past the end of a shorter header are 0. The masks exist in headers of 52 bytes and more.
struct InfoHeader {
  std::uint32_t size = 0;
  bool os2 = false;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored top-down
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xDensity = 0;
  std::int32_t yDensity = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t colorsImportant = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

enum class Encoding { Indexed, Rgb24, BitFields, Rle8, Rle4 };

// What the pixel decoders need, gathered from whichever header the file has.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  int bitCount = 0;
  Encoding encoding = Encoding::Indexed;
  std::size_t colorSize = kInfoColorSize;
  std::uint32_t colorsUsed = 0;                 // 0: as many as the bit count allows
  std::array<std::uint32_t, 3> masks{};         // red, green, blue; alpha is never used
};

// Blue, green, red and a zero byte, so a pixel can be stored with one 4-byte write when the
// next pixel overwrites the fourth byte.
using Color = std::array<std::uint8_t, 4>;
// Every index a pixel of up to 8 bits can hold; entries past the file's colour table stay black.
using Palette = std::array<Color, kMaxPaletteColors>;

FileHeader ReadFileHeader(ByteReader& reader) {
  std::span<const std::uint8_t> bytes = reader.Take(kFileHeaderSize);
  if (bytes[0] != kSignature[0] || bytes[1] != kSignature[1]) throw InvalidBitmap();
  ByteReader fields(bytes.subspan(10));
  return FileHeader{fields.U32()};
}

CoreHeader ReadCoreHeader(std::span<const std::uint8_t> bytes) {
  ByteReader fields(bytes);
  CoreHeader header;
  header.width = fields.U16();
  header.height = fields.U16();
  header.planes = fields.U16();
  header.bitCount = fields.U16();
  return header;
}

InfoHeader ReadInfoHeader(std::span<const std::uint8_t> bytes, std::uint32_t size, bool os2) {
  // Parse from a zeroed copy as long as the longest header, so a short OS/2 2.x header reads
  // its missing fields as 0.
  std::array<std::uint8_t, kV5HeaderSize - 4> padded{};
  std::copy(bytes.begin(), bytes.end(), padded.begin());
  ByteReader fields(padded);
  InfoHeader header;
  header.size = size;
  header.os2 = os2;
  header.width = fields.I32();
  header.height = fields.I32();
  header.planes = fields.U16();
  header.bitCount = fields.U16();
  header.compression = fields.U32();
  header.imageSize = fields.U32();
  header.xDensity = fields.I32();
  header.yDensity = fields.I32();
  header.colorsUsed = fields.U32();
  header.colorsImportant = fields.U32();
  if (!os2) {
    for (std::uint32_t& mask : header.masks) mask = fields.U32();
  }
  return header;
}

bool IsPaletteBitCount(int bitCount) {
  return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8;
}

std::array<std::uint32_t, 3> DefaultMasks(int bitCount) {
  if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F};  // 5-5-5, top bit unused
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

// Chooses the encoding from bit count and compression, or rejects the pair.
Encoding EncodingOf(int bitCount, std::uint32_t compression, bool bitFieldsAllowed) {
  switch (compression) {
    case kCompressionNone:
      if (IsPaletteBitCount(bitCount)) return Encoding::Indexed;
      if (bitCount == 24) return Encoding::Rgb24;
      if (bitCount == 16 || bitCount == 32) return Encoding::BitFields;
      break;
    case kCompressionRle8:
      if (bitCount == 8) return Encoding::Rle8;
      break;
    case kCompressionRle4:
      if (bitCount == 4) return Encoding::Rle4;
      break;
    case kCompressionBitFields:
    case kCompressionAlphaBitFields:
      if (bitFieldsAllowed && (bitCount == 16 || bitCount == 32)) return Encoding::BitFields;
      break;
    default:
      break;
  }
  throw InvalidBitmap();
}

Layout LayoutFromCore(const CoreHeader& header) {
  Layout layout;
  layout.width = header.width;
  layout.height = header.height;
  layout.bitCount = header.bitCount;
  layout.encoding = EncodingOf(header.bitCount, kCompressionNone, false);
  layout.colorSize = kCoreColorSize;
  if (layout.encoding == Encoding::BitFields) layout.masks = DefaultMasks(header.bitCount);
  return layout;
}

// Reads the mask block that follows a 40-byte header in bit-field files; the headers of 52
// bytes and more hold the masks themselves.
Layout LayoutFromInfo(const InfoHeader& header, ByteReader& reader) {
  Layout layout;
  layout.width = header.width;
  layout.height = header.height;
  if (layout.height < 0) {
    layout.height = -layout.height;
    layout.topDown = true;
  }
  layout.bitCount = header.bitCount;
  // OS/2 2.x uses values 3 and 4 for Huffman 1D and RLE24, which are not supported; 4 (JPEG) and
  // 5 (PNG) are rejected for every header.
  layout.encoding = EncodingOf(header.bitCount, header.compression, !header.os2);
  layout.colorsUsed = header.colorsUsed;
  if (layout.encoding != Encoding::BitFields) return layout;
  if (header.compression == kCompressionNone) {
    layout.masks = DefaultMasks(header.bitCount);
  } else if (header.size == kInfoHeaderSize) {
    ByteReader masks(reader.Take(header.compression == kCompressionAlphaBitFields ? kRgbaMasksSize
                                                                                   : kRgbMasksSize));
    for (std::uint32_t& mask : layout.masks) mask = masks.U32();
  } else {
    std::copy_n(header.masks.begin(), 3, layout.masks.begin());
  }
  return layout;
}

// Reads the information header of any supported version and turns it into a layout.
Layout ReadLayout(ByteReader& reader) {
  std::uint32_t size = reader.U32();
  bool core = size == kCoreHeaderSize;
  bool windows = size == kInfoHeaderSize || size == kRgbMasksHeaderSize ||
                 size == kRgbaMasksHeaderSize || size == kV4HeaderSize || size == kV5HeaderSize;
  bool os2 = !windows && size >= kOs2MinHeaderSize && size <= kOs2MaxHeaderSize;
  if (!core && !windows && !os2) throw InvalidBitmap();
  std::span<const std::uint8_t> fields = reader.Take(size - 4);
  if (core) return LayoutFromCore(ReadCoreHeader(fields));
  return LayoutFromInfo(ReadInfoHeader(fields, size, os2), reader);
}

// Rejects sizes that cannot be real before anything is allocated from them.
void CheckSize(const Layout& layout) {
  if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxBitmapSide ||
      layout.height > kMaxBitmapSide || layout.width * layout.height > kMaxBitmapPixels) {
    throw InvalidBitmap();
  }
}

// What the headers say, checked: the picture's layout and where its pixel data lies.
struct Headers {
  FileHeader file;
  Layout layout;
};

Headers ReadHeaders(ByteReader& reader) {
  Headers headers;
  headers.file = ReadFileHeader(reader);
  headers.layout = ReadLayout(reader);
  CheckSize(headers.layout);
  // The pixel data cannot start inside the headers.
  if (headers.file.pixelOffset < reader.Position()) throw InvalidBitmap();
  return headers;
}

// Bytes of pixel data the decoders may look at: every stored row, or for run-length data as
// much as a picture of this size can need.
std::uint64_t PixelDataBytes(const Layout& layout) {
  const auto width = static_cast<std::uint64_t>(layout.width);
  const auto height = static_cast<std::uint64_t>(layout.height);
  if (layout.encoding == Encoding::Rle8 || layout.encoding == Encoding::Rle4) {
    return kMaxRunLengthBytesPerPixel * width * height + kRunLengthBytesPerRow * height + kRunLengthEndBytes;
  }
  return (width * static_cast<std::uint64_t>(layout.bitCount) + 31) / 32 * 4 * height;
}

// Where the part of the file that the picture is made of ends.
std::uint64_t PictureEnd(const Headers& headers) {
  return std::uint64_t{headers.file.pixelOffset} + PixelDataBytes(headers.layout);
}

// Reads the colour table between the headers and the pixel data. It holds the declared number
// of colours (all the bit count allows when none or too many are declared), but never reaches
// past the pixel data offset: OS/2 1.x files give its length only through that offset.
Palette ReadPalette(ByteReader& reader, const Layout& layout, std::uint32_t pixelOffset) {
  Palette palette{};
  std::size_t maxColors = std::size_t{1} << layout.bitCount;
  std::size_t colors = layout.colorsUsed == 0 ? maxColors : std::min<std::size_t>(layout.colorsUsed, maxColors);
  colors = std::min(colors, (pixelOffset - reader.Position()) / layout.colorSize);
  ByteReader table(reader.Take(colors * layout.colorSize));
  for (std::size_t i = 0; i < colors; ++i) {
    std::span<const std::uint8_t> entry = table.Take(layout.colorSize);
    palette[i] = {entry[0], entry[1], entry[2], 0};
  }
  return palette;
}

// One colour channel of a bit-field pixel. A field of n bits is widened to 8 bits by exact
// rounding, round(v * 255 / (2^n - 1)), for every n: full scale becomes 255, every level lands
// on the nearest 8-bit level (for 5 bits (v * 255 + 15) / 31, which differs from bit
// replication at v = 3, 7, 24, 28), and fields wider than 8 bits round instead of truncating.
// The reference pictures of the public BMP test suite are made the same way. There are no ties,
// as 2^n - 1 is odd. A zero mask gives 0.
class Channel {
 public:
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask != 0) {
      shift_ = std::countr_zero(mask);
      bits_ = 32 - std::countl_zero(mask) - shift_;
    }
    if (bits_ <= kMaxTableBits) {
      table_.resize(std::size_t{1} << bits_);
      for (std::uint32_t v = 0; v < table_.size(); ++v) table_[v] = Widen(v);
    }
  }

  std::uint8_t operator()(std::uint32_t pixel) const {
    std::uint32_t value = (pixel & mask_) >> shift_;
    return table_.empty() ? Widen(value) : table_[value];
  }

 private:
  static constexpr int kMaxTableBits = 12;

  std::uint8_t Widen(std::uint32_t value) const {
    if (bits_ == 0) return 0;
    std::uint64_t max = (std::uint64_t{1} << bits_) - 1;
    return static_cast<std::uint8_t>((value * std::uint64_t{510} + max) / (2 * max));
  }

  std::uint32_t mask_;
  int shift_ = 0;
  int bits_ = 0;
  std::vector<std::uint8_t> table_;
};

struct BitFieldChannels {
  Channel red, green, blue;
};

// Stores palette colours for `count` pixels, index(i) giving each index. All but the last pixel
// are stored with 4-byte writes, whose fourth byte the next pixel overwrites.
template <typename IndexOf>
void PutColors(std::uint8_t* dest, std::size_t count, const Palette& palette, IndexOf index) {
  if (count == 0) return;
  for (std::size_t i = 0; i + 1 < count; ++i, dest += 3) std::memcpy(dest, palette[index(i)].data(), 4);
  std::memcpy(dest, palette[index(count - 1)].data(), 3);
}

// Decodes the first `width` pixels of one stored row, those that lie wholly in the bytes present,
// into a destination row of `destBytes` bytes, and zeroes the rest of it (missing pixels are
// black, padding 0).
void DecodeRow(std::span<const std::uint8_t> source, std::uint8_t* dest, std::size_t destBytes, std::size_t width,
               const Layout& layout, const Palette& palette, const BitFieldChannels* channels) {
  const std::size_t present = std::min(width, source.size() * 8 / static_cast<std::size_t>(layout.bitCount));
  const std::uint8_t* in = source.data();
  if (destBytes == 0) return;  // an empty kept area: dest may be null
  std::memset(dest + present * 3, 0, destBytes - present * 3);
  if (present == 0) return;
  switch (layout.bitCount) {
    case 24:
      std::memcpy(dest, in, present * 3);
      return;
    case 8:
      PutColors(dest, present, palette, [in](std::size_t x) { return in[x]; });
      return;
    case 16:
      for (std::size_t x = 0; x < present; ++x, dest += 3) {
        std::uint32_t pixel = in[2 * x] | in[2 * x + 1] << 8;
        dest[0] = channels->blue(pixel);
        dest[1] = channels->green(pixel);
        dest[2] = channels->red(pixel);
      }
      return;
    case 32:
      for (std::size_t x = 0; x < present; ++x, dest += 3) {
        const std::uint8_t* p = in + 4 * x;
        std::uint32_t pixel = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        dest[0] = channels->blue(pixel);
        dest[1] = channels->green(pixel);
        dest[2] = channels->red(pixel);
      }
      return;
    default: {
      // 1, 2 or 4 bits: pixels are packed from the high bits of each byte down.
      const unsigned bits = static_cast<unsigned>(layout.bitCount);
      const unsigned perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      PutColors(dest, present, palette, [=](std::size_t x) {
        unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
        return (in[x / perByte] >> shift) & mask;
      });
      return;
    }
  }
}

// The rows of the decoded picture: its kept area, top-down, BitmapStride(width) bytes each.
struct Output {
  int width = 0;
  int height = 0;
  PixelRows& rows;
};

void DecodeUncompressed(std::span<const std::uint8_t> data, const Layout& layout, const Palette& palette,
                        Output& out) {
  std::optional<BitFieldChannels> channels;
  if (layout.encoding == Encoding::BitFields) {
    channels.emplace(BitFieldChannels{Channel(layout.masks[0]), Channel(layout.masks[1]), Channel(layout.masks[2])});
  }
  const std::size_t sourceStride = static_cast<std::size_t>((layout.width * layout.bitCount + 31) / 32 * 4);
  const std::size_t destStride = BitmapStride(out.width);
  const std::size_t height = static_cast<std::size_t>(layout.height);
  // Only the stored rows that land in the kept area: the first ones, or the last ones when the
  // rows are stored bottom-up.
  const std::size_t kept = static_cast<std::size_t>(out.height);
  const std::size_t first = layout.topDown ? 0 : height - kept;
  for (std::size_t stored = first; stored < first + kept; ++stored) {
    std::size_t start = std::min(stored * sourceStride, data.size());  // past the end: a black row
    std::size_t row = layout.topDown ? stored : height - 1 - stored;
    DecodeRow(data.subspan(start, std::min(sourceStride, data.size() - start)), out.rows.data() + row * destStride,
              destStride, static_cast<std::size_t>(out.width), layout, palette, channels ? &*channels : nullptr);
  }
}

// Run-length data: pairs of (count, value) are runs; a zero count starts an escape: 0 end of
// line, 1 end of bitmap, 2 a delta (right, up) and 3..255 a literal run padded to 2 bytes.
// Pixels that are never written (skipped by a delta or an early end) stay black, as do pixels
// whose palette index lies past the colour table. Runs and deltas that point outside the
// picture are clipped; data cut short ends the picture where it stops.
void DecodeRunLength(std::span<const std::uint8_t> data, const Layout& layout, const Palette& palette,
                     Output& out) {
  const bool rle4 = layout.encoding == Encoding::Rle4;
  const std::int64_t width = layout.width;
  const std::int64_t height = layout.height;
  const std::size_t destStride = BitmapStride(out.width);
  std::int64_t x = 0;
  std::int64_t y = 0;  // stored row, counted in file order
  std::uint8_t* row = nullptr;  // nullptr for a row outside the kept area
  auto selectRow = [&] {
    std::int64_t top = layout.topDown ? y : height - 1 - y;
    row = top < out.height ? out.rows.data() + static_cast<std::size_t>(top) * destStride : nullptr;
  };
  // Writes `count` pixels whose indices come from index(i), clipped at the kept area's right edge.
  auto put = [&](std::int64_t count, auto index) {
    const std::int64_t visible = std::min<std::int64_t>(count, out.width - x);
    if (row != nullptr && visible > 0) {
      PutColors(row + static_cast<std::size_t>(x) * 3, static_cast<std::size_t>(visible), palette,
                [&index](std::size_t i) { return index(static_cast<std::int64_t>(i)); });
    }
    x = std::min(x + count, width);
  };

  if (out.rows.empty()) return;  // an empty kept area: nothing to write, and data() may be null
  std::memset(out.rows.data(), 0, out.rows.size());
  selectRow();
  std::size_t pos = 0;
  while (data.size() - pos >= 2) {
    std::uint8_t count = data[pos];
    std::uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      if (rle4) {
        put(count, [value](std::int64_t i) { return i % 2 == 0 ? value >> 4 : value & 0x0F; });
      } else {
        put(count, [value](std::int64_t) { return value; });
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y >= height) return;
      selectRow();
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (data.size() - pos < 2) return;
      x = std::min<std::int64_t>(x + data[pos], width);
      y += data[pos + 1];
      pos += 2;
      if (y >= height) return;
      selectRow();
    } else {  // literal run of `value` pixels
      std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
      std::size_t available = std::min(bytes, data.size() - pos);
      std::int64_t pixels = std::min<std::int64_t>(value, rle4 ? 2 * static_cast<std::int64_t>(available)
                                                                : static_cast<std::int64_t>(available));
      const std::uint8_t* literal = data.data() + pos;
      if (rle4) {
        put(pixels, [literal](std::int64_t i) { return i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F; });
      } else {
        put(pixels, [literal](std::int64_t i) { return literal[i]; });
      }
      if (available < bytes) return;
      pos += bytes + (bytes & 1);
      if (pos > data.size()) return;
    }
  }
}

}  // namespace

DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes, KeptArea kept) {
  DecodedBitmap picture;
  if (bytes.empty()) return picture;
  // A file that does not start with the signature is no BMP, however short it is.
  if (bytes.size() >= 2 && (bytes[0] != kSignature[0] || bytes[1] != kSignature[1])) throw InvalidBitmap();

  ByteReader reader(bytes);
  const Headers headers = ReadHeaders(reader);
  const Layout& layout = headers.layout;
  const std::uint32_t pixelOffset = headers.file.pixelOffset;
  Palette palette{};
  if (IsPaletteBitCount(layout.bitCount)) palette = ReadPalette(reader, layout, pixelOffset);

  // The decoders see no more than the picture can use, so a file gives the same picture whether
  // it is decoded whole or read as far as BytesNeeded says.
  std::span<const std::uint8_t> data;
  if (pixelOffset < bytes.size()) {
    const std::uint64_t available = bytes.size() - pixelOffset;
    data = bytes.subspan(pixelOffset, static_cast<std::size_t>(std::min(available, PixelDataBytes(layout))));
  }

  picture.width = static_cast<int>(std::min<std::int64_t>(layout.width, std::max(0, kept.width)));
  picture.height = static_cast<int>(std::min<std::int64_t>(layout.height, std::max(0, kept.height)));
  picture.format = layout.bitCount >= 16 ? TPixelFormat::pf24bit : TPixelFormat::pfDevice;
  // Every byte is written by the decoders, black where the data gives no pixel.
  picture.rows.resize(BitmapStride(picture.width) * static_cast<std::size_t>(picture.height));
  Output out{picture.width, picture.height, picture.rows};
  if (layout.encoding == Encoding::Rle8 || layout.encoding == Encoding::Rle4) {
    DecodeRunLength(data, layout, palette, out);
  } else {
    DecodeUncompressed(data, layout, palette, out);
  }
  return picture;
}

std::uint64_t BytesNeeded(std::span<const std::uint8_t> prefix) {
  if (prefix.size() < kBmpPrefixBytes) return kBmpPrefixBytes;
  if (prefix[0] != kSignature[0] || prefix[1] != kSignature[1]) throw InvalidBitmap();
  ByteReader sizeField(prefix.subspan(kFileHeaderSize, 4));
  const std::uint32_t headerSize = sizeField.U32();
  if (headerSize > kV5HeaderSize) throw InvalidBitmap();  // checked in full by ReadLayout
  // A 40-byte header may be followed by a block of masks.
  const std::size_t headersEnd = kFileHeaderSize + headerSize + kRgbaMasksSize;
  if (prefix.size() < headersEnd) return headersEnd;
  ByteReader reader(prefix);
  return PictureEnd(ReadHeaders(reader));
}

}  // namespace Image

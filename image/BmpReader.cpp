// image/BmpReader.cpp -- the BMP reader: Windows and OS/2 headers, colour tables, plain,
// bit-field and run-length pixel data, decoded into 24-bit rows as they are read.
#include "image/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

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

// The file header and the information header's size: the first read of a file, which tells
// whether it is a BMP and how long its headers are.
constexpr std::size_t kSignatureReadBytes = kFileHeaderSize + 4;
// The headers (file header, the longest information header, a block of masks) and the largest
// colour table lie within this many bytes from the start of a file.
constexpr std::size_t kMaxHeadersBytes = kFileHeaderSize + kV5HeaderSize + kRgbaMasksSize;
constexpr std::size_t kMaxPrefixBytes = kMaxHeadersBytes + kMaxPaletteColors * kInfoColorSize;
// The reader's window on the file: a stored row's kept bytes (at most the widest row of 32-bit
// pixels) and a colour table fit in it.
constexpr std::size_t kWindowBytes = std::size_t{128} << 10;
static_assert(kWindowBytes >= std::size_t{4} * kMaxBitmapSide && kWindowBytes >= kMaxPrefixBytes);

// Reads a source forward through a window of kWindowBytes, by file offset: the bytes at an offset
// are read when asked for, gaps before them skipped, and bytes already passed never asked again.
// It reads what is asked for, or with read-ahead on, as much as the window takes: never anything
// at or beyond the limit.
class ForwardReader {
 public:
  explicit ForwardReader(ByteSource& source) : source_(source), window_(kWindowBytes) {}

  void SetLimit(std::uint64_t limit) { limit_ = limit; }
  // For data read in many small pieces one after another.
  void SetReadAhead(bool readAhead) { readAhead_ = readAhead; }

  // Up to count bytes (at most kWindowBytes) from offset, fewer where the file or the limit ends;
  // valid until the next call. offset is never before the one asked for last.
  std::span<const std::uint8_t> At(std::uint64_t offset, std::size_t count) {
    const std::uint64_t end = start_ + size_;  // the window holds [start_, end), and the source stands at end
    if (offset + count > end) {
      if (offset < end) {
        const auto kept = static_cast<std::size_t>(end - offset);
        std::memmove(window_.data(), window_.data() + (offset - start_), kept);
        size_ = kept;
      } else {
        if (offset > end && !ended_) source_.Skip(offset - end);
        size_ = 0;
      }
      start_ = offset;
      Fill(count);
    }
    const std::size_t from = static_cast<std::size_t>(offset - start_);
    return std::span<const std::uint8_t>(window_).subspan(from, std::min(count, size_ - from));
  }

 private:
  // Reads on until the window holds count bytes from its start, or the file or the limit ends.
  void Fill(std::size_t count) {
    while (size_ < count && !ended_) {
      const std::uint64_t position = start_ + size_;
      const std::size_t wanted = readAhead_ ? window_.size() - size_ : count - size_;
      const std::size_t room =
          static_cast<std::size_t>(std::min<std::uint64_t>(wanted, limit_ > position ? limit_ - position : 0));
      if (room == 0) return;
      const std::size_t got = source_.Read(std::span(window_).subspan(size_, room));
      size_ += got;
      if (got < room) ended_ = true;
    }
  }

  ByteSource& source_;
  std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>> window_;
  std::uint64_t start_ = 0;  // the file offset of window_[0]
  std::size_t size_ = 0;     // bytes of the window that hold the file's
  std::uint64_t limit_ = UINT64_MAX;
  bool readAhead_ = false;
  bool ended_ = false;
};

// The bytes of a whole file in memory, as a source.
class SpanSource : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }
  void Skip(std::uint64_t count) override {
    position_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes_.size(), position_ + count));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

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
std::size_t PaletteColors(const Layout& layout, std::uint32_t pixelOffset, std::size_t position) {
  std::size_t maxColors = std::size_t{1} << layout.bitCount;
  std::size_t colors = layout.colorsUsed == 0 ? maxColors : std::min<std::size_t>(layout.colorsUsed, maxColors);
  return std::min(colors, (pixelOffset - position) / layout.colorSize);
}

Palette ReadPalette(ByteReader& reader, const Layout& layout, std::uint32_t pixelOffset) {
  Palette palette{};
  const std::size_t colors = PaletteColors(layout, pixelOffset, reader.Position());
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

// Reads and decodes the stored rows that land in the kept area: the first ones, or the last ones
// when the rows are stored bottom-up; of each only the bytes of its kept pixels.
void DecodeUncompressed(ForwardReader& reader, std::uint64_t pixelOffset, const Layout& layout, const Palette& palette,
                        Output& out) {
  std::optional<BitFieldChannels> channels;
  if (layout.encoding == Encoding::BitFields) {
    channels.emplace(BitFieldChannels{Channel(layout.masks[0]), Channel(layout.masks[1]), Channel(layout.masks[2])});
  }
  const auto sourceStride = static_cast<std::uint64_t>((layout.width * layout.bitCount + 31) / 32 * 4);
  const auto keptBytes = static_cast<std::size_t>((std::int64_t{out.width} * layout.bitCount + 7) / 8);
  const std::size_t destStride = BitmapStride(out.width);
  const auto height = static_cast<std::uint64_t>(layout.height);
  const auto kept = static_cast<std::uint64_t>(out.height);
  const std::uint64_t first = layout.topDown ? 0 : height - kept;
  for (std::uint64_t stored = first; stored < first + kept; ++stored) {
    // Past the end of the file a row is black.
    const std::span<const std::uint8_t> row = reader.At(pixelOffset + stored * sourceStride, keptBytes);
    const std::uint64_t top = layout.topDown ? stored : height - 1 - stored;
    DecodeRow(row, out.rows.data() + static_cast<std::size_t>(top) * destStride, destStride, static_cast<std::size_t>(out.width), layout, palette,
              channels ? &*channels : nullptr);
  }
}

// Run-length data: pairs of (count, value) are runs; a zero count starts an escape: 0 end of
// line, 1 end of bitmap, 2 a delta (right, up) and 3..255 a literal run padded to 2 bytes.
// Pixels that are never written (skipped by a delta or an early end) stay black, as do pixels
// whose palette index lies past the colour table. Runs and deltas that point outside the
// picture are clipped; data cut short ends the picture where it stops.
void DecodeRunLength(ForwardReader& reader, std::uint64_t pixelOffset, const Layout& layout, const Palette& palette,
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
  // Rows stored top-down are done once the stored row passes the kept area: later ones are lower.
  auto keptRowsDone = [&] { return layout.topDown && y >= out.height; };

  if (out.rows.empty()) return;  // an empty kept area: nothing to write, and data() may be null
  std::memset(out.rows.data(), 0, out.rows.size());
  selectRow();
  std::uint64_t pos = pixelOffset;
  for (;;) {
    const std::span<const std::uint8_t> pair = reader.At(pos, 2);
    if (pair.size() < 2) return;
    const std::uint8_t count = pair[0];
    const std::uint8_t value = pair[1];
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
      if (++y >= height || keptRowsDone()) return;
      selectRow();
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      const std::span<const std::uint8_t> delta = reader.At(pos, 2);
      if (delta.size() < 2) return;
      x = std::min<std::int64_t>(x + delta[0], width);
      y += delta[1];
      pos += 2;
      if (y >= height || keptRowsDone()) return;
      selectRow();
    } else {  // literal run of `value` pixels, padded to 2 bytes
      const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
      const std::span<const std::uint8_t> literal = reader.At(pos, bytes + (bytes & 1));
      const std::size_t available = std::min(bytes, literal.size());
      const std::int64_t pixels = std::min<std::int64_t>(value, rle4 ? 2 * static_cast<std::int64_t>(available)
                                                                      : static_cast<std::int64_t>(available));
      const std::uint8_t* data = literal.data();
      if (rle4) {
        put(pixels, [data](std::int64_t i) { return i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0F; });
      } else {
        put(pixels, [data](std::int64_t i) { return data[i]; });
      }
      if (literal.size() < bytes + (bytes & 1)) return;  // cut short, its padding included
      pos += bytes + (bytes & 1);
    }
  }
}

}  // namespace

DecodedBitmap DecodeBmp(ByteSource& source, KeptArea kept) {
  DecodedBitmap picture;
  ForwardReader file(source);
  // The headers and the colour table, read in steps as each tells how much more there is: the
  // signature and the headers' length first, so a file that is no BMP is refused at once.
  std::array<std::uint8_t, kMaxPrefixBytes> prefixBytes;
  std::span<const std::uint8_t> prefix;
  const auto readPrefix = [&](std::size_t count) {
    const std::span<const std::uint8_t> read = file.At(0, count);
    std::copy(read.begin(), read.end(), prefixBytes.begin());
    prefix = std::span<const std::uint8_t>(prefixBytes.data(), read.size());
  };
  readPrefix(kSignatureReadBytes);
  if (prefix.empty()) return picture;
  // A file that does not start with the signature is no BMP, however short it is.
  if (prefix.size() >= 2 && (prefix[0] != kSignature[0] || prefix[1] != kSignature[1])) throw InvalidBitmap();
  if (prefix.size() == kSignatureReadBytes) {
    ByteReader sizeField(prefix.subspan(kFileHeaderSize));
    const std::uint32_t headerSize = sizeField.U32();
    if (headerSize > kV5HeaderSize) throw InvalidBitmap();  // checked in full by ReadLayout
    // A 40-byte header may be followed by a block of masks.
    readPrefix(kFileHeaderSize + headerSize + kRgbaMasksSize);
  }

  ByteReader reader(prefix);
  const Headers headers = ReadHeaders(reader);
  const Layout& layout = headers.layout;
  const std::uint32_t pixelOffset = headers.file.pixelOffset;
  Palette palette{};
  if (IsPaletteBitCount(layout.bitCount)) {
    const std::size_t headersEnd = reader.Position();
    readPrefix(headersEnd + PaletteColors(layout, pixelOffset, headersEnd) * layout.colorSize);
    ByteReader table(prefix);
    table.Take(headersEnd);
    palette = ReadPalette(table, layout, pixelOffset);
  }

  picture.width = static_cast<int>(std::min<std::int64_t>(layout.width, std::max(0, kept.width)));
  picture.height = static_cast<int>(std::min<std::int64_t>(layout.height, std::max(0, kept.height)));
  picture.format = layout.bitCount >= 16 ? TPixelFormat::pf24bit : TPixelFormat::pfDevice;
  // Every byte is written by the decoders, black where the data gives no pixel.
  picture.rows.resize(BitmapStride(picture.width) * static_cast<std::size_t>(picture.height));
  Output out{picture.width, picture.height, picture.rows};
  // The decoders see no more than the picture can use.
  file.SetLimit(PictureEnd(headers));
  if (layout.encoding == Encoding::Rle8 || layout.encoding == Encoding::Rle4) {
    file.SetReadAhead(true);
    DecodeRunLength(file, pixelOffset, layout, palette, out);
  } else {
    DecodeUncompressed(file, pixelOffset, layout, palette, out);
  }
  return picture;
}

DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes, KeptArea kept) {
  SpanSource source(bytes);
  return DecodeBmp(source, kept);
}

}  // namespace Image

// image/Bitmap.h -- 24-bit bitmaps with row access, brush, font, text output and block copies.
#pragma once

// <windows.h> defines RGB and SRCCOPY as macros, which would rewrite the names below: a Windows
// source includes it after every header of the project.
#if defined(RGB) || defined(SRCCOPY)
#error "<windows.h> came before image/Bitmap.h; include it after the project's headers"
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Image {

// A colour value: r + 256 * g + 65536 * b.
using TColor = std::uint32_t;
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}
constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

enum class TPixelFormat { pfDevice, pf24bit };
enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TBrushStyle style = TBrushStyle::bsSolid;
  TColor color = RGB(255, 255, 255);
};

struct TFont {
  int size = 9;          // points, at 96 dots per inch
  bool bold = false;     // fsBold
  TColor color = RGB(0, 0, 0);
};

// An allocator that leaves bytes uninitialised when a vector grows, for buffers that are written
// in full right after (decoded pictures, file contents); explicit fill values still apply.
template <typename T>
class UninitializedAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Pixel storage of a bitmap: rows top-down, BitmapStride(width) bytes each.
using PixelRows = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// Bytes in one stored row of a bitmap of this width: 3 per pixel, padded to a multiple of 4.
std::size_t BitmapStride(int width);

// A bitmap. Pixels are always held as 24-bit rows (blue, green, red; rows padded to 4 bytes,
// row 0 on top); the pixel format is remembered so the units see the same states they expect.
class TBitmap {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Keep the picture at the top-left, cut what lies beyond, fill new area with white.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format) { format_ = format; }

  std::size_t Stride() const { return stride_; }
  std::uint8_t* Pixels() { return pixels_.data(); }
  const std::uint8_t* Pixels() const { return pixels_.data(); }

  // Replaces size, pixels and format at once, taking over rows already laid out as this class
  // keeps them (top-down, BitmapStride(width) bytes each, so rows.size() is stride * height).
  void Adopt(int width, int height, PixelRows&& rows, TPixelFormat format);

  // Drawing state. Setting the brush colour makes a clear brush solid again.
  const TBrush& Brush() const { return brush_; }
  void SetBrushColor(TColor color) {
    brush_.color = color;
    brush_.style = TBrushStyle::bsSolid;
  }
  void SetBrushStyle(TBrushStyle style) { brush_.style = style; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

 private:
  void Resize(int width, int height);

  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  PixelRows pixels_;
  TBrush brush_;
  TFont font_;
};

// Address of the first pixel of a row (row 0 is the top row). Raises RangeError outside the picture.
std::uint8_t* RowAddress(TBitmap& bitmap, int row);

enum class TRasterOp { SRCCOPY };

// The part of a block copy that lies inside both bitmaps: destination corner, source corner and
// size. Nothing is copied when the width or the height is 0.
struct BlitArea {
  int x = 0, y = 0;
  int sx = 0, sy = 0;
  int width = 0, height = 0;
};
// Clips a copy of width x height pixels from (sx, sy) of a source to (x, y) of a destination.
BlitArea ClipBlit(int destinationWidth, int destinationHeight, int x, int y, int width, int height, int sourceWidth,
                  int sourceHeight, int sx, int sy);

// Copies a rectangle unchanged, clipped to both bitmaps; a copy within one bitmap may overlap.
void BitBlt(TBitmap& destination, int x, int y, int width, int height, const TBitmap& source, int sx,
            int sy, TRasterOp op = TRasterOp::SRCCOPY);

}  // namespace Image

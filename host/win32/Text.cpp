// host/win32/Text.cpp -- text drawing with GDI, in the platform's default interface face.
#include "host/Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "host/CodePage.h"
#include "host/win32/WideText.h"

#include <windows.h>

namespace Host {
namespace {

constexpr UINT kShiftJis = 932;
constexpr int kBoldWeight = 700;
constexpr int kRegularWeight = 400;
// Code page 932 text is converted this many bytes at a time, as far as it is used (PutText draws
// no further than the bitmap's right edge and kMaxDrawnCharacters).
constexpr std::size_t kConvertChunkBytes = 256;

// The platform's default interface face: "ＭＳ Ｐゴシック" where the system's code page is 932,
// else the system's message font.
std::wstring DefaultFaceName() {
  if (GetACP() == kShiftJis) return L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) && metrics.lfMessageFont.lfFaceName[0] != 0) {
    return metrics.lfMessageFont.lfFaceName;
  }
  return L"MS Sans Serif";
}

// A memory device context, one font per character height and weight, and a 24-bit DIB section
// that a text cell is drawn in.
class GdiText {
 public:
  GdiText() : dc_(CreateCompatibleDC(nullptr)), face_(DefaultFaceName()) {}
  ~GdiText() {
    if (cell_ != nullptr) DeleteObject(cell_);
    if (dc_ != nullptr) DeleteDC(dc_);
    for (auto& entry : fonts_) DeleteObject(entry.second);
  }
  GdiText(const GdiText&) = delete;
  GdiText& operator=(const GdiText&) = delete;

  // Selects the font for a height in pixels; false when there is nothing to draw with.
  bool Select(int height, bool bold) {
    if (dc_ == nullptr || height <= 0) return false;
    auto key = std::make_pair(height, bold);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
      HFONT font = CreateFontW(-height, 0, 0, 0, bold ? kBoldWeight : kRegularWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               face_.c_str());
      if (font == nullptr) return false;
      found = fonts_.emplace(key, font).first;
    }
    SelectObject(dc_, found->second);
    return true;
  }

  HDC Dc() const { return dc_; }

  // A top-down 24-bit DIB section of at least this size, selected into the context; its rows are
  // BitmapStride(width of the section) bytes apart.
  std::uint8_t* Cell(int width, int height, int& stride) {
    if (cell_ == nullptr || width > cellWidth_ || height > cellHeight_) {
      if (cell_ != nullptr) DeleteObject(cell_);
      cellWidth_ = std::max(width, cellWidth_);
      cellHeight_ = std::max(height, cellHeight_);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = cellWidth_;
      info.bmiHeader.biHeight = -cellHeight_;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      cell_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      cellBits_ = static_cast<std::uint8_t*>(bits);
      if (cell_ == nullptr) {
        cellWidth_ = cellHeight_ = 0;
        cellBits_ = nullptr;
        return nullptr;
      }
    }
    SelectObject(dc_, cell_);
    stride = static_cast<int>(Image::BitmapStride(cellWidth_));
    return cellBits_;
  }

  const std::wstring& Face() const { return face_; }

 private:
  HDC dc_;
  std::wstring face_;
  std::map<std::pair<int, bool>, HFONT> fonts_;
  HBITMAP cell_ = nullptr;
  std::uint8_t* cellBits_ = nullptr;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

GdiText& Gdi() {
  static GdiText text;
  return text;
}

int Count(const std::wstring& text) { return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)); }

// The text cell of a string in the selected font: advance width by the font's height.
SIZE Extent(const std::wstring& text) {
  SIZE size{0, 0};
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(Gdi().Dc(), &metrics)) size.cy = metrics.tmHeight;
  if (!text.empty()) {
    SIZE extent{0, 0};
    if (GetTextExtentPoint32W(Gdi().Dc(), text.c_str(), Count(text), &extent)) size.cx = extent.cx;
  }
  return size;
}

// Calls visit(wide) for the code page 932 text converted a chunk at a time, each chunk ending
// between two characters, while it returns true.
template <typename Visit>
void VisitChunks(std::string_view text, Visit visit) {
  VisitCharacterChunks(text, kConvertChunkBytes,
                       [&](std::string_view chunk) { return visit(WideFromCp932(chunk)); });
}

// The part of a string that PutText draws in the selected font: up to the character that reaches
// `room` pixels, and at most kMaxDrawnCharacters.
std::wstring DrawnPart(const std::string& text, std::int64_t room) {
  std::wstring drawn;
  VisitChunks(text, [&](const std::wstring& chunk) {
    drawn += chunk;
    if (drawn.size() >= kMaxDrawnCharacters) {
      drawn.resize(kMaxDrawnCharacters);
      return false;
    }
    return Extent(drawn).cx < room;
  });
  return drawn;
}

// Draws the part of a string that PutText draws (already converted) with the selected font, into
// a DIB section that holds a copy of the cell's pixels, then copied back: GDI draws the text, its
// background with a solid brush (opaque mode) and only the glyphs with a clear one.
void DrawWide(Image::TBitmap& bitmap, int x, int y, const std::wstring& wide) {
  const Image::TFont& font = bitmap.Font();
  GdiText& gdi = Gdi();
  const SIZE cell = Extent(wide);
  // 64 bits: no coordinate plus a cell size can overflow.
  const std::int64_t left = std::max<std::int64_t>(0, x);
  const std::int64_t top = std::max<std::int64_t>(0, y);
  const std::int64_t right = std::min<std::int64_t>(bitmap.Width(), std::int64_t{x} + cell.cx);
  const std::int64_t bottom = std::min<std::int64_t>(bitmap.Height(), std::int64_t{y} + cell.cy);
  if (left >= right || top >= bottom) return;
  const int width = static_cast<int>(right - left);
  const int height = static_cast<int>(bottom - top);
  int stride = 0;
  std::uint8_t* bits = gdi.Cell(width, height, stride);
  if (bits == nullptr) return;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (int row = 0; row < height; ++row) {
    std::memcpy(bits + static_cast<std::size_t>(stride) * static_cast<std::size_t>(row),
                bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(top + row) + 3 * static_cast<std::size_t>(left),
                rowBytes);
  }
  HDC dc = gdi.Dc();
  const RECT clip{0, 0, width, height};
  // Colours share the layout r + 256 g + 65536 b with the platform's.
  SetTextColor(dc, font.color);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const int penX = static_cast<int>(x - left);
  const int penY = static_cast<int>(y - top);
  if (bitmap.Brush().style == Image::TBrushStyle::bsSolid) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, bitmap.Brush().color);
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
  ExtTextOutW(dc, penX, penY, ETO_CLIPPED, &clip, wide.c_str(), static_cast<UINT>(Count(wide)), nullptr);
  GdiFlush();
  for (int row = 0; row < height; ++row) {
    std::memcpy(bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(top + row) + 3 * static_cast<std::size_t>(left),
                bits + static_cast<std::size_t>(stride) * static_cast<std::size_t>(row), rowBytes);
  }
}

}  // namespace

const TextFaceInfo& TextFace() {
  static TextFaceInfo info = [] {
    TextFaceInfo face;
    GdiText& gdi = Gdi();
    if (!gdi.Select(CharacterHeight(14), false)) return face;
    wchar_t name[LF_FACESIZE] = {};
    GetTextFaceW(gdi.Dc(), LF_FACESIZE, name);
    face.family = Utf8FromWide(name);
    face.japanese = GetTextCharset(gdi.Dc()) == SHIFTJIS_CHARSET;
    return face;
  }();
  return info;
}

void PutText(Image::TBitmap& bitmap, int x, int y, const std::string& text) {
  const Image::TFont& font = bitmap.Font();
  if (!Gdi().Select(CharacterHeight(font.size), font.bold)) return;
  DrawWide(bitmap, x, y, DrawnPart(text, std::int64_t{bitmap.Width()} - x));
}

// GDI draws into the bitmap itself, so a layout keeps what PutText needs and draws through it: the
// part of the string it draws, converted once (never the whole string), and the cell.
struct TTextLayout::Data {
  Image::TFont font;
  Image::TColor brush = 0;
  int bitmapWidth = 0, bitmapHeight = 0;
  int x = 0, y = 0;
  std::wstring drawn;
  Image::BlitArea cell;
};

TTextLayout LayOutText(const Image::TFont& font, Image::TColor brush, int bitmapWidth, int bitmapHeight, int x, int y,
                       const std::string& text) {
  TTextLayout layout;
  GdiText& gdi = Gdi();
  if (!gdi.Select(CharacterHeight(font.size), font.bold)) return layout;
  std::wstring drawn = DrawnPart(text, std::int64_t{bitmapWidth} - x);
  const SIZE extent = Extent(drawn);
  const std::int64_t left = std::max<std::int64_t>(0, x);
  const std::int64_t top = std::max<std::int64_t>(0, y);
  const std::int64_t right = std::min<std::int64_t>(bitmapWidth, std::int64_t{x} + extent.cx);
  const std::int64_t bottom = std::min<std::int64_t>(bitmapHeight, std::int64_t{y} + extent.cy);
  if (left >= right || top >= bottom) return layout;
  auto data = std::make_shared<TTextLayout::Data>();
  data->font = font;
  data->brush = brush;
  data->bitmapWidth = bitmapWidth;
  data->bitmapHeight = bitmapHeight;
  data->x = x;
  data->y = y;
  data->drawn = std::move(drawn);
  data->cell = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right - left), static_cast<int>(bottom - top)};
  layout.data_ = std::move(data);
  return layout;
}

void TTextLayout::Draw(Image::TBitmap& bitmap, Image::TBrushStyle brush) const {
  if (!data_ || bitmap.Width() != data_->bitmapWidth || bitmap.Height() != data_->bitmapHeight) return;
  const Image::TFont font = bitmap.Font();
  const Image::TBrush saved = bitmap.Brush();
  bitmap.Font() = data_->font;
  bitmap.SetBrushColor(data_->brush);
  bitmap.SetBrushStyle(brush);
  if (Gdi().Select(CharacterHeight(data_->font.size), data_->font.bold)) DrawWide(bitmap, data_->x, data_->y, data_->drawn);
  bitmap.Font() = font;
  bitmap.SetBrushColor(saved.color);
  bitmap.SetBrushStyle(saved.style);
}

Image::BlitArea TTextLayout::Cell() const { return data_ ? data_->cell : Image::BlitArea(); }

int TextWidth(const Image::TFont& font, std::string_view text, int limit) {
  if (!Gdi().Select(CharacterHeight(font.size), font.bold)) return 0;
  // GDI adds advances without kerning, so the chunks' widths add up to the string's.
  const std::int64_t most = std::min(limit, kMaxTextWidth);
  std::int64_t width = 0;
  VisitChunks(text, [&](const std::wstring& chunk) {
    width = std::min<std::int64_t>(width + Extent(chunk).cx, kMaxTextWidth);
    return width <= most;
  });
  return static_cast<int>(width);
}

// GDI's face is the system's, whole.
void PrepareFaceFor(const std::function<std::vector<std::uint16_t>()>&) {}

}  // namespace Host

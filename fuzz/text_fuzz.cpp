// fuzz/text_fuzz.cpp -- a line of text from a story, as the page draws it and as a message box
// shows it. A line laid out once draws exactly what PutText draws, with either brush, anywhere on a
// bitmap; a width measured only so far agrees with the whole one; a box's text stays within its
// bounds, and wrapped for a screen it keeps to the columns and lines it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/CodePage.h"
#include "host/Text.h"
#include "image/Bitmap.h"
#include "runtime/BoxText.h"

namespace {

// A bitmap of this size with a pattern that shows every pixel a draw changes.
Image::TBitmap Canvas(int width, int height) {
  Image::TBitmap bitmap;
  bitmap.SetPixelFormat(Image::TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  for (std::size_t i = 0; i < bitmap.Stride() * static_cast<std::size_t>(height); ++i) {
    bitmap.Pixels()[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return bitmap;
}

void CheckLayout(const Image::TFont& font, int width, int height, int x, int y, const std::string& text) {
  constexpr Image::TColor kBrush = Image::RGB(250, 240, 230);
  const Host::TTextLayout layout = Host::LayOutText(font, kBrush, width, height, x, y, text);
  for (const Image::TBrushStyle brush : {Image::TBrushStyle::bsSolid, Image::TBrushStyle::bsClear}) {
    Image::TBitmap laidOut = Canvas(width, height);
    layout.Draw(laidOut, brush);
    Image::TBitmap put = Canvas(width, height);
    put.Font() = font;
    put.SetBrushColor(kBrush);
    put.SetBrushStyle(brush);
    Host::PutText(put, x, y, text);
    if (std::memcmp(laidOut.Pixels(), put.Pixels(), put.Stride() * static_cast<std::size_t>(height)) != 0) std::abort();
  }
}

void CheckBox(std::string_view cp932, int columns, int lines) {
  const std::string bounded = Runtime::BoxText(cp932);
  if (bounded.size() > Runtime::kMaxBoxColumns) std::abort();
  if (cp932.size() <= Runtime::kMaxRunColumns && bounded != cp932) std::abort();
  const std::string wrapped = Runtime::WrapBoxText(Host::VisibleText(Host::Utf8FromCp932(bounded), true), columns, lines);
  int count = 0;
  for (std::size_t start = 0; start <= wrapped.size();) {
    std::size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    int used = 0;
    for (std::size_t i = start; i < end;) {
      const std::size_t length = Host::Utf8CharacterLength(std::string_view(wrapped).substr(i));
      used += Runtime::ColumnsOf(static_cast<char32_t>(Host::DecodeUtf8(std::string_view(wrapped).substr(i), length)));
      i += length;
    }
    // A character wider than the line is the one line that may pass it.
    if (used > std::max(columns, 2)) std::abort();
    ++count;
    start = end + 1;
  }
  if (count > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kSettings = 5;
  if (size < kSettings) return 0;
  // Small bitmaps and places, the text's cell cut at any side.
  const int width = data[0] % 96 + 1;
  const int height = data[1] % 40 + 1;
  const int x = data[2] % 128 - 32;
  const int y = data[3] % 48 - 24;
  Image::TFont font;
  font.size = data[4] % 4 == 0 ? 9 : 14;
  font.bold = (data[4] & 4) != 0;
  font.color = Image::RGB(data[4], 20, 40);
  const std::string text(reinterpret_cast<const char*>(data + kSettings), size - kSettings);

  CheckLayout(font, width, height, x, y, text);

  const int whole = Host::TextWidth(font, text);
  const int limit = data[0] * 4;
  const int measured = Host::TextWidth(font, text, limit);
  if (whole <= limit ? measured != whole : measured <= limit || measured > whole) std::abort();

  CheckBox(text, data[1] % 80 + 1, data[2] % 30 + 1);
  return 0;
}

// reader/UnitHistory.cpp -- the story so far, drawn over the dimmed picture.
#include "reader/UnitHistory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"
#include "story/UnitStory.h"

namespace UnitHistory {
namespace {

// The text in rows of the page's own size, inside a margin; the picture shows through at about a
// third of its brightness.
constexpr int kMarginLeft = 40;
constexpr int kMarginTop = 20;
constexpr int kRowStep = 24;
constexpr int kTextWidth = Runtime::kPictureWidth - 2 * kMarginLeft;
constexpr int kDimming = 77;  // of 256
constexpr Image::TColor kTextColour = Image::RGB(255, 255, 255);
constexpr Image::TColor kPageNumberColour = Image::RGB(150, 150, 150);

struct History {
  bool open = false;
  std::vector<std::string> rows;  // code page 932
  std::vector<bool> numberRows;   // the rows that name a page
  int first = 0;                  // the first row in view
  Image::TBitmap dimmed;          // the page's picture, without its text, dimmed
  Image::TBitmap drawn;
};

History history;

Image::TFont TextFont(Image::TColor colour) { return Image::TFont{14, false, colour}; }

// The code page 932 line cut into rows no wider than the text, between characters (a character
// wider than the text alone on its row).
std::vector<std::string> WrapLine(std::string_view line) {
  const Image::TFont font = TextFont(kTextColour);
  std::vector<std::string> rows;
  std::size_t start = 0;
  do {
    // Where each character from start ends, and the longest run of them that fits, by halving.
    std::vector<std::size_t> ends;
    for (std::size_t i = start; i < line.size(); i += Host::CharacterLength(line, i)) {
      ends.push_back(i + Host::CharacterLength(line, i));
    }
    std::size_t low = ends.empty() ? 0 : 1, high = ends.size();
    while (low < high) {
      const std::size_t middle = (low + high + 1) / 2;
      if (Host::TextWidth(font, line.substr(start, ends[middle - 1] - start), kTextWidth) <= kTextWidth) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    const std::size_t end = low == 0 ? line.size() : ends[low - 1];
    rows.emplace_back(line.substr(start, end - start));
    start = end;
  } while (start < line.size());
  return rows;
}

void AddRow(std::string text, bool pageNumber) {
  history.rows.push_back(std::move(text));
  history.numberRows.push_back(pageNumber);
}

// The page's picture (its text left out, so that no line of it shows through) at a third of its
// brightness. Each byte through a table: GCC 12 for 32-bit Windows vectorises the plain product
// wrongly (three bytes in four came out one too bright).
void DimPicture() {
  static const std::array<std::uint8_t, 256> kDimmed = [] {
    std::array<std::uint8_t, 256> table{};
    for (int level = 0; level < 256; ++level) table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level * kDimming / 256);
    return table;
  }();
  history.dimmed = UnitBmp::CgSurface();
  std::uint8_t* pixels = history.dimmed.Pixels();
  const std::size_t bytes = history.dimmed.Stride() * static_cast<std::size_t>(history.dimmed.Height());
  for (std::size_t i = 0; i < bytes; ++i) pixels[i] = kDimmed[pixels[i]];
}

void Draw() {
  history.drawn = history.dimmed;
  history.drawn.SetBrushStyle(Image::TBrushStyle::bsClear);
  const int last = std::min(static_cast<int>(history.rows.size()), history.first + RowsInView());
  for (int row = history.first; row < last; ++row) {
    const auto index = static_cast<std::size_t>(row);
    history.drawn.Font() = TextFont(history.numberRows[index] ? kPageNumberColour : kTextColour);
    Host::PutText(history.drawn, kMarginLeft, kMarginTop + kRowStep * (row - history.first), history.rows[index]);
  }
  Runtime::BitBlt(Runtime::PaintBox(), 0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight, history.drawn, 0, 0);
}

int LastFirstRow() { return std::max(0, static_cast<int>(history.rows.size()) - RowsInView()); }

}  // namespace

int RowsInView() { return (Runtime::kPictureHeight - 2 * kMarginTop) / kRowStep; }

void Open() {
  const int shown = UnitStory::PageNumber();
  if (shown < 1 || UnitBmp::CgSurface().Width() == 0) return;
  const int first = std::max(1, shown - kMaxPages + 1);
  history.rows.clear();
  history.numberRows.clear();
  if (first > 1) AddRow(Host::Cp932("…"), true);
  int page = first;
  for (const std::vector<std::string>& lines : UnitStory::PageTexts(first, shown)) {
    AddRow(Host::Cp932("― ") + std::to_string(page++) + Host::Cp932(" ―"), true);
    for (const std::string& line : lines) {
      for (std::string& row : WrapLine(line)) AddRow(std::move(row), false);
    }
  }
  history.first = LastFirstRow();
  history.open = true;
  DimPicture();
  Draw();
}

void Close() {
  if (!history.open) return;
  history.open = false;
  UnitBmp::ShowScreen();
}

bool IsOpen() { return history.open; }

bool Scroll(int rows) {
  if (!history.open) return false;
  const int first = std::clamp(history.first + rows, 0, LastFirstRow());
  if (first == history.first) return false;
  history.first = first;
  Draw();
  return true;
}

const std::vector<std::string>& Rows() { return history.rows; }

int FirstRowInView() { return history.first; }

const Image::TBitmap& Drawn() { return history.drawn; }

void ResetHistory() { history = History(); }

}  // namespace UnitHistory

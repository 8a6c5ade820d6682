// reader/UnitHistory.cpp -- the story so far, drawn over the dimmed picture.
#include "reader/UnitHistory.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/UnitBmp.h"
#include "graphics/UnitOverlay.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "runtime/Application.h"
#include "runtime/FormLayout.h"
#include "story/UnitStory.h"

namespace UnitHistory {
namespace {

// The text in rows of the page's own size, inside a margin; the picture shows through at about a
// third of its brightness. A full stop may hang into half the right margin.
constexpr int kMarginLeft = 40;
constexpr int kMarginTop = 20;
constexpr int kRowStep = 24;
constexpr int kTextWidth = Runtime::kPictureWidth - 2 * kMarginLeft;
constexpr int kHangWidth = kMarginLeft / 2;
constexpr int kDimming = 77;  // of 256
constexpr Image::TColor kTextColour = Image::RGB(255, 255, 255);
constexpr Image::TColor kPageNumberColour = Image::RGB(150, 150, 150);
// The chosen page: a bar beside its rows, and its number in black on a plate of the same amber.
constexpr Image::TColor kChosenColour = Image::RGB(255, 200, 60);
constexpr Image::TColor kChosenNumberColour = Image::RGB(0, 0, 0);
constexpr int kBarLeft = 24, kBarWidth = 4;
constexpr int kPlatePadding = 6;

struct History {
  bool open = false;
  std::vector<Row> rows;
  int firstPage = 0;               // the page of pageRows[0]
  std::vector<std::size_t> pageRows;  // where each page's rows begin, and rows.size() last
  int chosen = 0;
  int first = 0;                   // the first row in view
  Image::TBitmap dimmed;           // the page's picture, without its text, dimmed
  Image::TBitmap drawn;
};

History history;

Image::TFont TextFont(Image::TColor colour) { return Image::TFont{14, false, colour}; }

// Characters by their code page 932 code (a byte, or a lead byte and a trail byte), as Japanese line
// breaking sorts them.
struct BreakRules {
  std::bitset<0x10000> noStart;  // closing brackets and punctuation, small kana, the prolonged sound mark
  std::bitset<0x10000> noEnd;    // opening brackets
  std::bitset<0x10000> hangs;    // commas and full stops, which may hang past the row's end
};

unsigned CodeAt(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  return length == 2 ? byte(at) << 8 | byte(at + 1) : byte(at);
}

void Mark(std::bitset<0x10000>& set, const char* utf8) {
  const std::string text = Host::Cp932(utf8);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Host::CharacterLength(text, at);
    set.set(CodeAt(text, at, length));
    at += length;
  }
}

const BreakRules& Rules() {
  static const BreakRules rules = [] {
    BreakRules made;
    Mark(made.noStart,
         "、。，．・：；？！゛゜ヽヾゝゞ々〃ー‐～…‥’”）〕］｝〉》」』】°′″℃％‰"
         "ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ),.:;?!]}");
    Mark(made.noEnd, "‘“（〔［｛〈《「『【｢([{");
    Mark(made.hangs, "、。，．､｡");
    return made;
  }();
  return rules;
}

void AddRow(std::string text, int page, bool number) { history.rows.push_back({std::move(text), page, number}); }

// The rows of a page of the history: [first, second).
std::pair<int, int> RowsOf(int page) {
  const auto index = static_cast<std::size_t>(page - history.firstPage);
  return {static_cast<int>(history.pageRows[index]), static_cast<int>(history.pageRows[index + 1])};
}

int LastPage() { return history.firstPage + static_cast<int>(history.pageRows.size()) - 2; }

void Draw() {
  history.drawn = history.dimmed;
  history.drawn.SetBrushStyle(Image::TBrushStyle::bsClear);
  const int last = std::min(static_cast<int>(history.rows.size()), history.first + RowsInView());
  for (int row = history.first; row < last; ++row) {
    const Row& shown = history.rows[static_cast<std::size_t>(row)];
    const int top = kMarginTop + kRowStep * (row - history.first);
    const bool chosen = shown.page != 0 && shown.page == history.chosen;
    Image::TColor colour = shown.number ? kPageNumberColour : kTextColour;
    if (chosen) {
      UnitOverlay::FillRectangle(history.drawn, kBarLeft, top, kBarWidth, kRowStep, kChosenColour);
      if (shown.number) {
        const Image::TFont font = TextFont(kChosenNumberColour);
        UnitOverlay::FillRectangle(history.drawn, kMarginLeft - kPlatePadding, top - 2,
                                   Host::TextWidth(font, shown.text) + 2 * kPlatePadding,
                                   Host::CharacterHeight(font.size) + 4, kChosenColour);
        colour = kChosenNumberColour;
      }
    }
    history.drawn.Font() = TextFont(colour);
    Host::PutText(history.drawn, kMarginLeft, top, shown.text);
  }
  UnitOverlay::ShowOverScreen(history.drawn);
}

int LastFirstRow() { return std::max(0, static_cast<int>(history.rows.size()) - RowsInView()); }

// The page of the row nearest to `row` that belongs to a page, looking toward `step`.
int PageNear(int row, int step) {
  const int rows = static_cast<int>(history.rows.size());
  for (int at = std::clamp(row, 0, rows - 1); at >= 0 && at < rows; at += step) {
    if (history.rows[static_cast<std::size_t>(at)].page != 0) return history.rows[static_cast<std::size_t>(at)].page;
  }
  return history.chosen;
}

}  // namespace

std::vector<std::string> WrapLine(std::string_view line, const Image::TFont& font, int width, int hang) {
  const BreakRules& rules = Rules();
  std::vector<std::string> rows;
  std::size_t start = 0;
  do {
    // Where each character from start begins, then where the last one ends.
    std::vector<std::size_t> at;
    for (std::size_t i = start; i < line.size(); i += Host::CharacterLength(line, i)) at.push_back(i);
    at.push_back(line.size());
    const std::size_t characters = at.size() - 1;
    const auto code = [&](std::size_t k) { return CodeAt(line, at[k], at[k + 1] - at[k]); };
    const auto fits = [&](std::size_t count, int limit) {
      return Host::TextWidth(font, line.substr(start, at[count] - start), limit) <= limit;
    };
    // The longest run of characters that fits, by halving; one at least.
    std::size_t low = characters == 0 ? 0 : 1, high = characters;
    while (low < high) {
      const std::size_t middle = (low + high + 1) / 2;
      if (fits(middle, width)) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    std::size_t count = low;
    // A break before character k is allowed when it begins no row that must not begin one and ends
    // none that must not end one.
    const auto allowed = [&](std::size_t k) { return !rules.noStart[code(k)] && !rules.noEnd[code(k - 1)]; };
    if (count < characters && !allowed(count)) {
      if (rules.hangs[code(count)] && (count + 1 == characters || allowed(count + 1)) && fits(count + 1, width + hang)) {
        ++count;
      } else {
        std::size_t earlier = count;
        while (earlier > 1 && !allowed(earlier)) --earlier;
        // A row that cannot be broken by the rules is broken where it fits.
        if (allowed(earlier)) count = earlier;
      }
    }
    rows.emplace_back(line.substr(start, at[count] - start));
    start = at[count];
  } while (start < line.size());
  return rows;
}

int RowsInView() { return (Runtime::kPictureHeight - 2 * kMarginTop) / kRowStep; }

void Open() {
  const int shown = UnitStory::PageNumber();
  const int first = std::max(1, shown - kMaxPages + 1);
  const std::vector<std::vector<std::string>> pages = UnitStory::PageTexts(first, shown);
  // A window that shows it itself says so when no page has shown yet.
  if (Runtime::ShowStorySoFar(first, pages) || shown < 1 || UnitBmp::CgSurface().Width() == 0) return;
  history.rows.clear();
  history.pageRows.clear();
  history.firstPage = first;
  if (first > 1) AddRow(Host::Cp932("…"), 0, false);
  int page = first;
  for (const std::vector<std::string>& lines : pages) {
    history.pageRows.push_back(history.rows.size());
    AddRow(Host::Cp932("― ") + std::to_string(page) + Host::Cp932(" ―"), page, true);
    for (const std::string& line : lines) {
      for (std::string& row : WrapLine(line, TextFont(kTextColour), kTextWidth, kHangWidth)) AddRow(std::move(row), page, false);
    }
    ++page;
  }
  history.pageRows.push_back(history.rows.size());
  history.chosen = LastPage();
  history.first = LastFirstRow();
  history.open = true;
  // The page's picture without its text, so that no line of it shows through.
  history.dimmed = UnitOverlay::DimmedPicture(kDimming);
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
  // The chosen page stays one the reader can see.
  const auto [begin, end] = RowsOf(history.chosen);
  if (end <= first) {
    history.chosen = PageNear(first, 1);
  } else if (begin >= first + RowsInView()) {
    history.chosen = PageNear(first + RowsInView() - 1, -1);
  }
  Draw();
  return true;
}

int ChosenPage() { return history.open ? history.chosen : 0; }

bool ChoosePage(int by) {
  if (!history.open) return false;
  const int page = history.chosen + by;
  if (page < history.firstPage || page > LastPage() || by == 0) return false;
  history.chosen = page;
  // Its rows in view, its number first where they do not all fit.
  const auto [begin, end] = RowsOf(page);
  if (begin < history.first) {
    history.first = begin;
  } else if (end > history.first + RowsInView()) {
    history.first = std::min(begin, end - RowsInView());
  }
  history.first = std::clamp(history.first, 0, LastFirstRow());
  Draw();
  return true;
}

int PageAt(int x, int y) {
  if (!history.open || x < kMarginLeft || x >= Runtime::kPictureWidth - kMarginLeft || y < kMarginTop) return 0;
  const int inView = (y - kMarginTop) / kRowStep;
  const int row = history.first + inView;
  if (inView >= RowsInView() || row >= static_cast<int>(history.rows.size())) return 0;
  return history.rows[static_cast<std::size_t>(row)].page;
}

const std::vector<Row>& Rows() { return history.rows; }

int FirstRowInView() { return history.first; }

const Image::TBitmap& Drawn() { return history.drawn; }

void ResetHistory() { history = History(); }

}  // namespace UnitHistory

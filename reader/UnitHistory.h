// reader/UnitHistory.h -- the story so far: the text of the pages read, newest last, drawn over the
// page's picture (dimmed, without the page's text) in the story's face, scrolled by the reader, each
// page leading back to itself.
#pragma once

#include <string>
#include <vector>

#include "image/Bitmap.h"

namespace UnitHistory {

// The most pages the history holds: the newest ones, when the reader is further on.
constexpr int kMaxPages = 300;

// Opens the history of pages 1 to UnitStory::PageNumber() (the newest kMaxPages), as the pages'
// records read them (UnitStory::PageTexts), the newest page chosen and the end in view, and draws it
// into the window's paint box over the page's picture, dimmed. A window that shows the story so far
// itself (Runtime::ShowStorySoFar: the web page) is handed the pages instead (none before the first
// page shows), and nothing opens here. Nothing when no page shows yet.
void Open();
// Closes it; the screen shows again at once.
void Close();
bool IsOpen();
// Scrolls by rows (< 0 back towards the first page) and draws again; false, with nothing changed,
// when the history is already at that end. A chosen page scrolled out of view gives way to the
// nearest page in view.
bool Scroll(int rows);
// The rows one screen of the history shows.
int RowsInView();

// The page that going to the chosen page goes to (UnitReading): always one with rows in view, marked
// with a bar beside its rows and its number on a plate; 0 while the history is closed.
int ChosenPage();
// Chooses the page `by` pages later (< 0 earlier) and scrolls it into view; false, with nothing
// changed, past either end.
bool ChoosePage(int by);
// The page whose rows lie at a point of the picture (between the margins of the text), or 0: a point
// beside or below the text, or on the mark of the pages left out.
int PageAt(int x, int y);

// A row of the history: its text (code page 932), the page it belongs to (0 for the mark of pages
// left out), and whether it is the page's number.
struct Row {
  std::string text;
  int page = 0;
  bool number = false;
};
// For tests: the rows laid out and the first one in view; what was last drawn.
const std::vector<Row>& Rows();
int FirstRowInView();
const Image::TBitmap& Drawn();
// Closes it and forgets it, for tests.
void ResetHistory();

// A line of code page 932 text cut into rows no wider than `width` in `font`, between characters (a
// character wider than the width alone on its row), as Japanese is set: no row begins with closing
// punctuation, a small kana or a prolonged sound mark, and none ends with an opening bracket. A
// comma or full stop that would begin a row hangs past the width by up to `hang` pixels instead;
// otherwise the character before the break goes down with it. The rows put together are the line.
std::vector<std::string> WrapLine(std::string_view line, const Image::TFont& font, int width, int hang);

}  // namespace UnitHistory

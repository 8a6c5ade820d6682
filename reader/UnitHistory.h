// reader/UnitHistory.h -- the story so far: the text of the pages read, newest last, drawn over the
// page's picture (dimmed, without the page's text) in the story's face, scrolled by the reader.
#pragma once

#include <string>
#include <vector>

#include "image/Bitmap.h"

namespace UnitHistory {

// The most pages the history holds: the newest ones, when the reader is further on.
constexpr int kMaxPages = 300;

// Opens the history of pages 1 to UnitStory::PageNumber() (the newest kMaxPages), its end in view,
// and draws it into the window's paint box over the page's picture, dimmed. Nothing when no page
// shows yet.
void Open();
// Closes it; the screen shows again at once.
void Close();
bool IsOpen();
// Scrolls by rows (< 0 back towards the first page) and draws again; false, with nothing changed,
// when the history is already at that end.
bool Scroll(int rows);
// The rows one screen of the history shows.
int RowsInView();

// For tests: the rows laid out (code page 932, a page's number as its own row first) and the first
// one in view; what was last drawn.
const std::vector<std::string>& Rows();
int FirstRowInView();
const Image::TBitmap& Drawn();
// Closes it and forgets it, for tests.
void ResetHistory();

}  // namespace UnitHistory

// page/UnitCommon.cpp -- the page text buffer.
#include "page/UnitCommon.h"

#include "runtime/Application.h"

namespace UnitCommon {
namespace {
TTextLines textLines;
}

const TTextLines& TextLines() { return textLines; }

void ClearTextLines() { textLines.count = 0; }

void AddTextLine(const std::string& s) {
  if (textLines.count >= kMaxTextLines) {
    Runtime::ShowMessageBox("text line over(max: 3)", "error");
    return;
  }
  textLines.lines[static_cast<std::size_t>(textLines.count)] = s;
  ++textLines.count;
}

}  // namespace UnitCommon

// page/UnitCommon.cpp -- the page text buffer.
#include "page/UnitCommon.h"

#include "host/CodePage.h"
#include "host/Text.h"
#include "runtime/Application.h"

namespace UnitCommon {
namespace {

static_assert(kMaxKeptLineBytes >= 2 * Host::kMaxDrawnCharacters);

TTextLines textLines;

}  // namespace

std::string_view KeptPart(std::string_view s) {
  if (s.size() <= kMaxKeptLineBytes) return s;
  // Steps one whole character at a time until the next would pass the limit, so a two-byte
  // character whose lead byte sits at byte 2047 is dropped whole and the kept part ends at 2047.
  std::size_t end = 0;
  while (end + Host::CharacterLength(s, end) <= kMaxKeptLineBytes) end += Host::CharacterLength(s, end);
  return s.substr(0, end);
}

const TTextLines& TextLines() { return textLines; }

void ClearTextLines() {
  textLines.count = 0;
  // Clearing changes the generation even though the strings stay, so drawing sees an emptied
  // buffer as new.
  ++textLines.generation;
}

void AddTextLine(std::string_view s) {
  // A refused line changes nothing: count and generation stay as they were.
  if (textLines.count >= kMaxTextLines) {
    Runtime::ShowMessageBox("text line over(max: 3)", "error");
    return;
  }
  const auto index = static_cast<std::size_t>(textLines.count);
  textLines.lines[index].assign(KeptPart(s));
  textLines.lengths[index] = s.size();
  ++textLines.count;
  ++textLines.generation;
}

}  // namespace UnitCommon

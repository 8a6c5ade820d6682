// script/MyScript.cpp -- the story script: word splitting, markers, the script store and command tests.
#include "script/MyScript.h"

#include <array>

#include "host/CodePage.h"
#include "host/Files.h"
#include "runtime/Application.h"
#include "script/MyCrypt.h"
#include "script/MyString.h"

namespace MyScript {
namespace {

TScriptLines store;
std::size_t cursorOffset = 0;  // where the line at the cursor starts in store.text

constexpr unsigned char kFullWidthSpaceLead = 0x81;
constexpr unsigned char kFullWidthSpaceTrail = 0x40;
constexpr char kEndOfFileMark = 0x1A;
constexpr std::string_view kCommentStart = "//";
constexpr char kLineFeed = '\n';

unsigned char ByteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// A space, a tab or a full-width space starting at i, where i is a character boundary.
bool IsBlankAt(std::string_view s, std::size_t i, std::size_t length) {
  if (length == 2) return ByteAt(s, i) == kFullWidthSpaceLead && ByteAt(s, i + 1) == kFullWidthSpaceTrail;
  return s[i] == ' ' || s[i] == '\t';
}

// True when the first word of the line (after white-space normalisation) starts with "@".
bool StartsWithMarker(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = Host::CharacterLength(line, i);
    if (length == 1 && ByteAt(line, i) <= 0x20) {
      ++i;
    } else if (IsBlankAt(line, i, length)) {
      i += length;
    } else {
      break;
    }
  }
  return i < line.size() && line[i] == '@';
}

// Appends a line in the form in which it is kept, and its line feed: the text before the first
// "//", or only the first word of a marker line. Text and command lines keep their white space.
void AppendStoredLine(std::string& text, std::string_view line) {
  std::size_t comment = MyString::FindText(line, kCommentStart);
  if (comment != MyString::kNotFound) line = line.substr(0, comment);
  if (StartsWithMarker(line)) {
    std::array<std::string, 1> firstWord;
    SplitWords(line, firstWord);
    text += firstWord[0];
  } else {
    text += line;
  }
  text += kLineFeed;
}

}  // namespace

int SplitWords(std::string_view s, std::span<std::string> slots) {
  std::string normal;
  normal.reserve(s.size());
  bool afterSpace = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = Host::CharacterLength(s, i);
    if (IsBlankAt(s, i, length)) {
      if (!afterSpace) normal += ' ';
      afterSpace = true;
    } else {
      normal.append(s.substr(i, length));
      afterSpace = false;
    }
    i += length;
  }
  std::size_t first = 0;
  std::size_t last = normal.size();
  while (first < last && ByteAt(normal, first) <= 0x20) ++first;
  while (last > first && ByteAt(normal, last - 1) <= 0x20) --last;
  return MyString::SplitFields(std::string_view(normal).substr(first, last - first), " ", slots);
}

bool IsMarkerAt(std::string_view s, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > s.size()) return false;
  const auto target = static_cast<std::size_t>(position - 1);
  std::size_t i = 0;
  while (i < target) i += Host::CharacterLength(s, i);
  return i == target && s[i] == '@';
}

bool LoadScript(const std::string& path, bool scrambled) {
  if (!Host::FileExists(path)) {
    Runtime::ShowMessageBox(Host::Cp932("『") + path + Host::Cp932("』が見つかりません。終了します。"), "MyScript");
    Runtime::RequestQuit();
    return false;
  }
  LoadScriptText(Host::ReadTextFile(path), scrambled);
  return true;
}

bool ScriptLineSplitter::Next(std::string_view& line) {
  if (position_ >= text_.size() || text_[position_] == kEndOfFileMark) return false;
  const std::size_t lineFeed = text_.find(kLineFeed, position_);
  std::size_t end = lineFeed == std::string_view::npos ? text_.size() : lineFeed;
  if (lineFeed != std::string_view::npos && end > position_ && text_[end - 1] == '\r') --end;
  line = text_.substr(position_, end - position_);
  position_ = lineFeed == std::string_view::npos ? text_.size() : lineFeed + 1;
  return true;
}

void LoadScriptText(std::string_view text, bool scrambled) {
  // Each line is kept no longer than it stands in the file, its line feed in place of the
  // file's; the last line may lack one, and the sentinel follows.
  std::string stored;
  stored.reserve(text.size() + 1 + kEndSentinel.size() + 1);
  std::size_t count = 0;
  std::string withoutCr;
  ScriptLineSplitter lines(text);
  for (std::string_view line; lines.Next(line);) {
    // A CR that does not end the line is dropped too.
    if (line.find('\r') != std::string_view::npos) {
      withoutCr.clear();
      for (char c : line) {
        if (c != '\r') withoutCr += c;
      }
      line = withoutCr;
    }
    if (scrambled) {
      AppendStoredLine(stored, MyCrypt::ScrambleText(line));
    } else {
      AppendStoredLine(stored, line);
    }
    ++count;
  }
  stored += kEndSentinel;
  stored += kLineFeed;
  store.text = std::move(stored);
  store.count = count + 1;
  store.cursor = 0;
  cursorOffset = 0;
}

std::string NextScriptLine() {
  if (store.cursor >= store.count) return std::string(kEndSentinel);
  const std::size_t end = store.text.find(kLineFeed, cursorOffset);
  std::string line = store.text.substr(cursorOffset, end - cursorOffset);
  cursorOffset = end + 1;
  ++store.cursor;
  return line;
}

bool MatchCommand(std::string_view line, std::string_view command, std::span<std::string> slots) {
  std::array<std::string, 1> own;
  if (slots.empty()) slots = own;
  SplitWords(line, slots);
  return Host::SameIgnoringCase(slots[0], command);
}

const TScriptLines& ScriptLines() { return store; }

std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  lines.reserve(store.count);
  for (std::size_t start = 0; start < store.text.size();) {
    const std::size_t end = store.text.find(kLineFeed, start);
    lines.push_back(store.text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

ScriptPosition CurrentScriptPosition() { return {store.cursor, cursorOffset}; }

void RestoreScriptPosition(const ScriptPosition& position) {
  store.cursor = position.cursor;
  cursorOffset = position.offset;
}

void ResetScript() {
  std::string().swap(store.text);  // gives the block back, which assigning an empty string would keep
  store.count = 0;
  store.cursor = 0;
  cursorOffset = 0;
}

}  // namespace MyScript

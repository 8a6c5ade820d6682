// script/MyScript.cpp -- the story script: word splitting, markers, the script store and command tests.
#include "script/MyScript.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/CodePage.h"
#include "host/Files.h"
#include "runtime/Application.h"
#include "script/MyCrypt.h"
#include "script/MyString.h"

namespace MyScript {
namespace {

TScriptLines store;
std::size_t cursorOffset = 0;  // where the line at the cursor starts in store.text

constexpr char kEndOfFileMark = 0x1A;
constexpr std::string_view kCommentStart = "//";
constexpr char kLineFeed = '\n';

unsigned char ByteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// A space, a tab or a full-width space starting at i, where i is a character boundary.
bool IsBlankAt(std::string_view s, std::size_t i, std::size_t length) {
  if (length == 2) return s.substr(i, 2) == Host::kFullWidthSpace;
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

// Hands the words of s, as SplitWords defines them, to take(word) in order until it returns false;
// returns how many it handed. Normalising turns each run of blanks into one space and then trims
// the bytes of 0x20 or less from both ends, so the words are the runs between blanks, cut where
// the trimmed text ends. That trimming goes byte by byte (it can take the second byte of a
// double-byte character), so the line is walked to its end once to find where the text ends.
template <typename Take>
int VisitWords(std::string_view s, Take take) {
  std::size_t first = s.size();  // the first byte above 0x20 outside a blank
  std::size_t end = 0;           // just past the last one
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = Host::CharacterLength(s, i);
    if (!IsBlankAt(s, i, length)) {
      for (std::size_t b = i; b < i + length; ++b) {
        if (ByteAt(s, b) <= 0x20) continue;
        first = std::min(first, b);
        end = b + 1;
      }
    }
    i += length;
  }
  if (first >= end) {
    take(std::string_view());
    return 1;
  }
  // The first character boundary at or after i that is (or is not) a blank.
  const auto skip = [&](std::size_t i, bool blanks) {
    while (i < end) {
      const std::size_t length = Host::CharacterLength(s, i);
      if (IsBlankAt(s, i, length) != blanks) break;
      i += length;
    }
    return i;
  };
  int count = 0;
  for (std::size_t i = first; i < end;) {
    const std::size_t wordEnd = skip(i, false);
    ++count;
    if (!take(s.substr(i, std::min(wordEnd, end) - i))) return count;
    i = skip(wordEnd, true);
  }
  return count;
}

// Stores the words of s in the slots, cleared first, as far as they reach. Returns how many words
// s has in all, or with countAll false stops at the last slot and returns how many it stored.
int FillWords(std::string_view s, std::span<std::string_view> slots, bool countAll) {
  for (std::string_view& slot : slots) slot = std::string_view();
  std::size_t index = 0;
  return VisitWords(s, [&](std::string_view word) {
    if (index < slots.size()) slots[index] = word;
    ++index;
    return countAll || index < slots.size();
  });
}

}  // namespace

int SplitWords(std::string_view s, std::span<std::string_view> slots) { return FillWords(s, slots, true); }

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

void LoadScriptText(std::string text, bool scrambled) {
  // Each line is rewritten where the stored text has got to, which never lies beyond where the
  // line stands: a stored line is no longer than the file's, and the line feed before it takes
  // the place of the file's line end. The splitter only reads ahead of what is written.
  std::size_t written = 0;
  std::size_t count = 0;
  ScriptLineSplitter lines(text);
  for (std::string_view line; lines.Next(line);) {
    if (count > 0) text[written++] = kLineFeed;
    char* out = text.data() + written;
    std::size_t length = 0;
    // A CR that does not end the line is dropped too.
    for (const char c : line) {
      if (c != '\r') out[length++] = c;
    }
    if (scrambled) MyCrypt::ScrambleBytes(std::span(out, length));
    // The text before the first "//"; of a marker line, its first word only.
    std::string_view stored(out, length);
    if (const std::size_t comment = MyString::FindText(stored, kCommentStart); comment != MyString::kNotFound) {
      stored = stored.substr(0, comment);
    }
    if (StartsWithMarker(stored)) {
      std::array<std::string_view, 1> firstWord;
      FillWords(stored, firstWord, false);
      stored = firstWord[0];
    }
    std::memmove(out, stored.data(), stored.size());
    written += stored.size();
    ++count;
  }
  text.resize(written);
  store.text = std::move(text);
  store.count = count + 1;
  store.cursor = 0;
  cursorOffset = 0;
}

std::string_view NextScriptLine() {
  if (store.cursor >= store.count) return kEndSentinel;
  ++store.cursor;
  if (store.cursor == store.count) return kEndSentinel;
  const std::string_view text = store.text;
  const std::size_t end = std::min(text.find(kLineFeed, cursorOffset), text.size());
  const std::string_view line = text.substr(cursorOffset, end - cursorOffset);
  cursorOffset = end + 1;
  return line;
}

bool MatchCommand(std::string_view line, std::string_view command, std::span<std::string_view> slots) {
  std::array<std::string_view, 1> own;
  if (slots.empty()) slots = own;
  FillWords(line, slots, false);
  return Host::SameIgnoringCase(slots[0], command);
}

const TScriptLines& ScriptLines() { return store; }

std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  if (store.count == 0) return lines;
  lines.reserve(store.count);
  const std::string_view text = store.text;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < store.count; ++i) {
    const std::size_t end = std::min(text.find(kLineFeed, start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.emplace_back(kEndSentinel);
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

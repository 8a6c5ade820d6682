// script/MyScript.h -- the story script: word splitting, markers, the script store and command tests.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MyScript {

// The sentinel stored after the last line and returned once the store is used up.
inline constexpr std::string_view kEndSentinel = "#End";

// Normalises white space (full-width spaces and tabs become spaces, runs of spaces become one,
// bytes of 0x20 or less are trimmed from both ends) and splits at spaces into the slots, which are
// cleared first. Returns the number of words; words beyond the slots are counted, not stored.
// An empty or all-blank line is one empty word.
int SplitWords(std::string_view s, std::span<std::string> slots);

// True when the byte at position (counted from 1) is a single-byte "@", not part of a double-byte
// character; false when s is shorter than position or position < 1.
bool IsMarkerAt(std::string_view s, int position);

// Reads the script file at the program path (cp932, "dat\" style) into the store. A missing file
// shows "『path』が見つかりません。終了します。" (caption "MyScript"), requests the quit, leaves
// the store as it was and returns false. A file that cannot be read raises Host::TextFileError and
// leaves the store as it was. scrambled: every line is unscrambled with MyCrypt::ScrambleText.
bool LoadScript(const std::string& path, bool scrambled);

// Reads the lines of a script file's bytes as they stand, comments included: LF or CR LF ends a
// line (the line end is not part of it), 0x1A at the start of a line ends the text, the last line
// needs no line end. Other CRs stay, so byte columns match the file's.
class ScriptLineSplitter {
 public:
  explicit ScriptLineSplitter(std::string_view text) : text_(text) {}
  // The next line; false once the text has ended.
  bool Next(std::string_view& line);

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Replaces the store with the lines of a script file's bytes: LF and CR LF end lines, any other
// CR is dropped, 0x1A at the start of a line ends the text, the last line needs no line end.
// Comments (from the first "//") are removed; a marker line is stored as its first word; "#End"
// is appended; the cursor goes to the first line.
void LoadScriptText(std::string_view text, bool scrambled);

// The next line of the store, or "#End" (cursor unchanged) once every line has been handed out.
std::string NextScriptLine();

// Splits line into the slots with SplitWords and tells whether the first word equals command,
// ignoring the case of ASCII letters ("#End" matches "#end").
bool MatchCommand(std::string_view line, std::string_view command, std::span<std::string> slots);

// Read-only view of the store, for tests and tools. The lines are kept back to back in one block,
// each followed by a line feed (no stored line holds one), so a story takes about its own size
// in memory however many lines it has.
struct TScriptLines {
  std::string text;        // the file's lines, then "#End", each with its line feed; empty before a load
  std::size_t count = 0;   // lines in text
  std::size_t cursor = 0;  // index of the next line to hand out
};
const TScriptLines& ScriptLines();
// The store's lines, one string each.
std::vector<std::string> StoredLines();

// Where the cursor stands, to go back to after reading ahead.
struct ScriptPosition {
  std::size_t cursor = 0;
  std::size_t offset = 0;  // where the line at the cursor starts in the store's text
};
ScriptPosition CurrentScriptPosition();
// Puts the cursor back where CurrentScriptPosition found it (in the same store).
void RestoreScriptPosition(const ScriptPosition& position);

// Empties the store (no lines, cursor 0).
void ResetScript();

}  // namespace MyScript

// tools/preview/Check.cpp -- finds the problems of a story without showing it.
//
// The lines are read and classified by the script unit itself (MyScript::LoadScriptText,
// IsMarkerAt, MatchCommand); the page stepping below follows UnitStory::AdvanceStory, assuming
// every picture loads, so that each line is judged where a reader would meet it.
#include "tools/preview/Check.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "host/Bitmap.h"
#include "host/BmpReader.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "host/Text.h"
#include "script/MyScript.h"
#include "story/UnitCommon.h"

namespace Preview {
namespace {

constexpr const char* kStoryPath = "dat\\story.txt";
constexpr const char* kStoryName = "dat/story.txt";
constexpr char kEndOfFileMark = 0x1A;

// Where page text is drawn and how wide the picture is.
constexpr int kTextLeft = 50;
constexpr int kPictureWidth = 600;
constexpr int kTextPoints = 14;

std::string Quoted(const std::string& cp932) { return "\"" + Host::Utf8FromCp932(cp932) + "\""; }

// Tries each picture once; the reader's message when it cannot be shown.
class PictureChecker {
 public:
  std::optional<std::string> Problem(const std::string& name) {
    auto found = results_.find(name);
    if (found == results_.end()) found = results_.emplace(name, Load(name)).first;
    return found->second;
  }

 private:
  static std::optional<std::string> Load(const std::string& name) {
    const std::string path = "dat\\" + name;
    try {
      Host::TBitmap bitmap;
      Host::LoadBitmapFile(bitmap, path);
      return std::nullopt;
    } catch (const Host::HostError& error) {
      const std::string verdict = Host::FileExists(path) ? " is rejected by the picture reader: " : " is missing: ";
      return "picture " + Quoted(name) + verdict + Host::Utf8FromCp932(error.what());
    }
  }

  std::map<std::string, std::optional<std::string>> results_;
};

class Report {
 public:
  void Add(std::size_t line, const std::string& message) {
    problems_.push_back(std::string(kStoryName) + ":" + std::to_string(line) + ": " + message);
  }
  std::vector<std::string> Take() { return std::move(problems_); }

 private:
  std::vector<std::string> problems_;
};

bool IsBlankOrMarker(const std::string& line) { return line.empty() || MyScript::IsMarkerAt(line, 1); }

}  // namespace

std::vector<std::string_view> SplitFileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t position = 0;
  while (position < text.size() && text[position] != kEndOfFileMark) {
    std::size_t lineFeed = text.find('\n', position);
    std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    std::size_t contentEnd = end;
    if (lineFeed != std::string_view::npos && contentEnd > position && text[contentEnd - 1] == '\r') --contentEnd;
    lines.push_back(text.substr(position, contentEnd - position));
    position = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
  }
  return lines;
}

int InvalidCp932Column(std::string_view line) {
  constexpr char32_t kReplacement = 0xFFFD;
  if (Host::CodePointsFromCp932(line).find(kReplacement) == std::u32string::npos) return 0;
  // Walk character by character to find where it goes wrong.
  for (std::size_t i = 0; i < line.size();) {
    const bool lead = Host::IsLeadByte(static_cast<unsigned char>(line[i]));
    const std::size_t length = lead && i + 1 < line.size() ? 2 : 1;
    if (lead && length == 1) return static_cast<int>(i + 1);
    if (Host::CodePointsFromCp932(line.substr(i, length)).find(kReplacement) != std::u32string::npos) {
      return static_cast<int>(i + 1);
    }
    i += length;
  }
  return 1;
}

std::vector<std::string> CheckStory() {
  if (!Host::FileExists(kStoryPath)) {
    return {std::string(kStoryName) + ": the story file is missing (the player says it is not found and ends)"};
  }
  std::string text;
  try {
    text = Host::ReadTextFile(kStoryPath);
  } catch (const Host::HostError& error) {
    return {std::string(kStoryName) + ": the story file cannot be read: " + Host::Utf8FromCp932(error.what())};
  }

  MyScript::LoadScriptText(text, false);
  const std::vector<std::string_view> fileLines = SplitFileLines(text);
  const std::vector<std::string> stored = MyScript::StoredLines();
  // The store holds one entry per file line and then the end sentinel.
  const std::size_t lineCount = std::min(fileLines.size(), stored.size() - 1);

  Report report;
  PictureChecker pictures;
  Host::TFont font;
  font.size = kTextPoints;
  font.bold = true;
  std::array<std::string, 2> words;

  bool shown = false;           // the page being read has content
  int textCount = 0;            // text lines on that page
  int pages = 0;                // pages a reader gets to see
  std::size_t endLine = 0;      // the "#end" that ends the story, once read
  bool unreachableReported = false;

  for (std::size_t index = 0; index < lineCount; ++index) {
    const std::size_t number = index + 1;
    const std::string& line = stored[index];

    if (const int column = InvalidCp932Column(fileLines[index]); column != 0) {
      report.Add(number, "bytes that are not valid code page 932 at column " + std::to_string(column));
    }

    if (endLine != 0) {
      if (!IsBlankOrMarker(line) && !unreachableReported) {
        report.Add(number, "no reader gets here: the story ends at the #end on line " + std::to_string(endLine));
        unreachableReported = true;
      }
      continue;
    }
    if (IsBlankOrMarker(line)) {
      if (shown) {
        ++pages;
        shown = false;
        textCount = 0;
      }
      continue;
    }
    if (MyScript::MatchCommand(line, "#cg", words)) {
      if (words[1].empty()) {
        report.Add(number, "#cg without a picture name");
      } else if (auto problem = pictures.Problem(words[1])) {
        report.Add(number, *problem);
      }
      continue;
    }
    if (MyScript::MatchCommand(line, "#end", words)) {
      if (shown) ++pages;
      endLine = number;
      continue;
    }
    if (MyScript::MatchCommand(line, "#notext", words)) {
      shown = true;
      continue;
    }
    const int width = Host::TextWidth(font, line);
    if (kTextLeft + width > kPictureWidth) {
      report.Add(number, "text line is " + std::to_string(width) + " pixels wide and runs off the right edge (" +
                             std::to_string(kPictureWidth - kTextLeft) + " pixels fit)");
    }
    shown = true;
    if (++textCount == UnitCommon::kMaxTextLines) {
      ++pages;
      shown = false;
      textCount = 0;
    }
  }

  // The end of the file acts as "#end".
  if (endLine == 0 && shown) ++pages;
  if (pages == 0) {
    const std::size_t where = endLine != 0 ? endLine : std::max<std::size_t>(lineCount, 1);
    report.Add(where, "the story shows no page: it ends before any text line or #notext");
  }
  return report.Take();
}

}  // namespace Preview

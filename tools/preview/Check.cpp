// tools/preview/Check.cpp -- finds the problems of a story without showing it.
//
// The story is read and stepped through by the player's own units (MyScript's line splitting and
// store, UnitStory::ReadPage, UnitBmp's layout), assuming every picture loads, so that each line
// is judged where a reader would meet it and a change in either cannot leave the check behind.
#include "tools/preview/Check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "graphics/UnitBmp.h"
#include "host/BitmapFile.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "host/Library.h"
#include "host/Text.h"
#include "image/Bitmap.h"
#include "image/BmpReader.h"
#include "script/MyScript.h"
#include "sound/MyMidi.h"
#include "story/UnitStory.h"

namespace Preview {
namespace {

constexpr const char* kStoryPath = "dat\\story.txt";
constexpr const char* kStoryName = "dat/story.txt";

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
      // The part of it the stage keeps, as the player loads it.
      Image::TBitmap bitmap;
      Host::LoadBitmapFile(bitmap, path, Image::KeptArea{Runtime::kPictureWidth, Runtime::kPictureHeight});
      return std::nullopt;
    } catch (const Host::HostError& error) {
      const std::string verdict = Host::FileExists(path) ? " is rejected by the picture reader: " : " is missing: ";
      return "picture " + Quoted(name) + verdict + Host::Utf8FromCp932(error.what());
    }
  }

  std::map<std::string, std::optional<std::string>> results_;
};

// The problems found, in line order whatever order they were found in.
class Report {
 public:
  void Add(std::size_t line, const std::string& message) { problems_.emplace_back(line, message); }
  std::vector<std::string> Take() {
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (const auto& [line, message] : problems_) {
      lines.push_back(std::string(kStoryName) + ":" + std::to_string(line) + ": " + message);
    }
    return lines;
  }

 private:
  std::vector<std::pair<std::size_t, std::string>> problems_;
};

// The number of the script line read last (the store holds one line per file line, in order).
std::size_t LineJustRead() { return MyScript::ScriptLines().cursor; }

}  // namespace

int InvalidCp932Column(std::string_view line) {
  constexpr char32_t kReplacement = 0xFFFD;
  if (Host::CodePointsFromCp932(line).find(kReplacement) == std::u32string::npos) return 0;
  // Walk character by character to find where it goes wrong.
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = Host::CharacterLength(line, i);
    // A lead byte that ends the line has no trail byte.
    if (length == 1 && Host::IsLeadByte(static_cast<unsigned char>(line[i]))) return static_cast<int>(i + 1);
    if (Host::CodePointsFromCp932(line.substr(i, length)).find(kReplacement) != std::u32string::npos) {
      return static_cast<int>(i + 1);
    }
    i += length;
  }
  return 1;
}

std::optional<std::string> StoryFileProblem() {
  if (!Host::FileExists(kStoryPath)) return std::nullopt;
  try {
    Host::ReadTextFile(kStoryPath);
  } catch (const Host::HostError& error) {
    return std::string(kStoryName) + " cannot be read: " + Host::Utf8FromCp932(error.what());
  }
  return std::nullopt;
}

namespace {

std::vector<std::string> CheckStoryFile() {
  if (!Host::FileExists(kStoryPath)) {
    return {std::string(kStoryName) + ": the story file is missing (the player says it is not found and ends)"};
  }
  std::string text;
  try {
    text = Host::ReadTextFile(kStoryPath);
  } catch (const Host::HostError& error) {
    return {std::string(kStoryName) + ": the story file cannot be read: " + Host::Utf8FromCp932(error.what())};
  }

  Report report;
  // Bytes that are not code page 932, in the lines as the file has them.
  std::size_t lineCount = 0;
  MyScript::ScriptLineSplitter fileLines(text);
  for (std::string_view line; fileLines.Next(line);) {
    ++lineCount;
    if (const int column = InvalidCp932Column(line); column != 0) {
      report.Add(lineCount, "bytes that are not valid code page 932 at column " + std::to_string(column));
    }
  }

  // The story step by step, as the player reads it.
  MyScript::LoadScriptText(text, false);
  PictureChecker pictures;
  const Image::TFont font = UnitBmp::TextFont();
  const auto judge = [&](UnitStory::LineKind kind, const std::string& line, const std::string& name) {
    if (kind == UnitStory::LineKind::picture) {
      if (name.empty()) {
        report.Add(LineJustRead(), "#cg without a picture name");
      } else if (auto problem = pictures.Problem(name)) {
        report.Add(LineJustRead(), *problem);
      }
    } else if (kind == UnitStory::LineKind::text) {
      const int width = Host::TextWidth(font, line);
      if (UnitBmp::kTextLeft + width > Runtime::kPictureWidth) {
        report.Add(LineJustRead(), "text line is " + std::to_string(width) +
                                       " pixels wide and runs off the right edge (" +
                                       std::to_string(Runtime::kPictureWidth - UnitBmp::kTextLeft) + " pixels fit)");
      }
    }
  };
  int pages = 0;  // pages a reader gets to see
  UnitStory::PageEnd end = UnitStory::PageEnd::page;
  while (end == UnitStory::PageEnd::page) {
    end = UnitStory::ReadPage(judge);
    if (end != UnitStory::PageEnd::quit) ++pages;
  }
  // The "#end" that ends the story; past the last line when the end of the file acted as one.
  const std::size_t endLine = LineJustRead();
  const bool endsAtEndOfFile = endLine > lineCount;

  std::string name;
  for (std::size_t number = endLine + 1; number <= lineCount; ++number) {
    if (UnitStory::KindOfLine(MyScript::NextScriptLine(), name) != UnitStory::LineKind::blank) {
      report.Add(number, "no reader gets here: the story ends at the #end on line " + std::to_string(endLine));
      break;
    }
  }
  if (pages == 0) {
    report.Add(endsAtEndOfFile ? std::max<std::size_t>(lineCount, 1) : endLine,
               "the story shows no page: it ends before any text line or #notext");
  }
  return report.Take();
}

}  // namespace

std::vector<std::string> CheckStory() {
  std::vector<std::string> problems;
  // The player looks for its MIDI library before anything else and cannot start without it. Only
  // whether a file is there is checked: loading a library runs its code.
  const std::vector<std::string> places = MyMidi::LibraryPlaces();
  if (std::none_of(places.begin(), places.end(), [](const std::string& place) { return Host::LibraryExists(place); })) {
    std::string message = MyMidi::NotFoundMessage(places);
    std::replace(message.begin(), message.end(), '\n', ' ');
    problems.push_back(MyMidi::kLibraryName + ": " + message + " (the player cannot start without it)");
  }
  const std::vector<std::string> storyProblems = CheckStoryFile();
  problems.insert(problems.end(), storyProblems.begin(), storyProblems.end());
  return problems;
}

}  // namespace Preview

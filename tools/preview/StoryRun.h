// tools/preview/StoryRun.h -- plays a story on the off-screen backend: one record per step, or frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Preview {

// A message or error box as the player would show it, converted to UTF-8.
struct ShownBox {
  bool error = false;  // the runtime's error box rather than a message box
  std::string caption;
  std::string text;
};

// What one step (start-up, then one per click) did.
struct StepRecord {
  int step = 0;
  std::vector<std::string> text;       // the page text buffer after the step, UTF-8, each line as far as the page shows it
  std::vector<std::size_t> textBytes;  // each line's whole length in the story's bytes
  std::vector<bool> textCut;           // whether the page shows less than the whole line
  std::optional<std::string> picture;  // the last picture that loaded, UTF-8
  std::optional<std::string> image;    // file name of the page composed in this step
  std::vector<ShownBox> boxes;
  bool quit = false;
};

// The part of a page text line (code page 932) that the page shows: every character whose cell
// starts left of the picture's right edge, no more than text drawing takes.
std::string_view ShownPart(std::string_view line);

// "page-001.bmp" for step 1; wider numbers keep all their digits.
std::string PageImageName(int step);

// The record as one line of JSON, without the line end.
std::string StepJson(const StepRecord& record);

// What WritePages wrote, and how many pages of the story it left out (counted as check counts
// them: every picture taken to load).
struct PagesRun {
  std::vector<StepRecord> records;
  int pagesLeftOut = 0;
};

// Plays the story in the current folder the way the player would, from start-up to the end but
// for at most maxSteps steps, writing pages.jsonl, the page images and index.html into outDir.
PagesRun WritePages(const std::filesystem::path& outDir, const std::string& storyName, int maxSteps);

// Starts the story with the random generator's seed set to seed, runs count frames back to back
// and writes the screen after frame count (and, with each, after every frame) as frame-N.bmp.
// Returns the boxes start-up showed.
std::vector<ShownBox> WriteFrames(std::uint32_t seed, int count, bool each, const std::filesystem::path& outDir);

}  // namespace Preview

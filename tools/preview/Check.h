// tools/preview/Check.h -- finds the problems of a story without showing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Preview {

// The problems of the story in the current folder, in line order, each as
// "dat/story.txt:LINE: message" (UTF-8; LINE counts the file's lines from 1). A story file that
// is missing or unreadable is reported as "dat/story.txt: message". A MIDI library missing where
// the player looks for it comes first, as "GuruGuruSMF.so: message" (the player's message, its
// places on one line). Empty when all is well.
std::vector<std::string> CheckStory();

// Why the player cannot read the story file of the current folder (too large, unreadable), as
// "dat/story.txt cannot be read: message"; nothing when it can, or when there is none.
std::optional<std::string> StoryFileProblem();

// 1-based byte column of the first byte that is not valid code page 932, or 0 when all are.
int InvalidCp932Column(std::string_view line);

}  // namespace Preview

// tools/preview/Check.h -- finds the problems of a story without showing it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Preview {

// The problems of the story in the current folder, in line order, each as
// "dat/story.txt:LINE: message" (UTF-8; LINE counts the file's lines from 1). A story file that
// is missing or unreadable is reported as "dat/story.txt: message". Empty when all is well.
std::vector<std::string> CheckStory();

// 1-based byte column of the first byte that is not valid code page 932, or 0 when all are.
int InvalidCp932Column(std::string_view line);

}  // namespace Preview

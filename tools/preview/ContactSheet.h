// tools/preview/ContactSheet.h -- index.html: every step of a story on one page.
#pragma once

#include <string>
#include <vector>

#include "tools/preview/StoryRun.h"

namespace Preview {

// A self-contained HTML page (UTF-8) showing each step's page image, step number, picture name,
// text lines and boxes, in step order. Image names refer to files beside index.html.
std::string ContactSheetHtml(const std::vector<StepRecord>& records, const std::string& storyName);

}  // namespace Preview

// bench/FrameStage.h -- the stage the frame benchmarks draw, native and in the browser alike: a page
// with detail everywhere and three lines of story-like text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/MyCg.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "page/UnitCommon.h"

namespace FrameStage {

// Three lines of a story-like page.
inline std::vector<std::string> ShortLines() {
  return {Host::Cp932("春の日差しが、静かな町並みを照らしていた。"), Host::Cp932("「おはよう」と彼女は小さな声で言った。"),
          Host::Cp932("今日は、何か良いことが起こりそうな気がする。")};
}

// Creates the stage surfaces with the page composed from these lines, and a fixed seed. The
// application must have a backend.
inline void SetUpStage(const std::vector<std::string>& textLines) {
  UnitCommon::ClearTextLines();
  UnitBmp::CreateStageSurfaces();
  // A page with detail everywhere, so the copies are not all the same bytes.
  Image::TBitmap& cg = UnitBmp::CgSurface();
  for (int y = 0; y < cg.Height(); ++y) {
    std::uint8_t* row = Image::RowAddress(cg, y);
    for (int x = 0; x < cg.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x);
      row[3 * x + 1] = static_cast<std::uint8_t>(y);
      row[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
    }
  }
  for (const std::string& line : textLines) UnitCommon::AddTextLine(line);
  UnitBmp::ComposePage();
  Host::SetRandomSeed(20240601);
}

}  // namespace FrameStage

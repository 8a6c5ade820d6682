// tests/support/ReferenceDissolve.h -- the dissolve and the frame written plainly, pixel by pixel
// and line by line, for tests and benchmarks to hold the fast ones against.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/MyCg.h"
#include "graphics/UnitBmp.h"
#include "host/Random.h"
#include "host/Text.h"
#include "page/UnitCommon.h"

namespace Reference {

// For each inner pixel, top to bottom and left to right: draw r, dy and dx in that order and
// copy the chosen neighbour of the screen (r = 0) or the page, in place, through the row tables.
inline void DissolveStep(MyCg::RowTable& screen, MyCg::RowTable& page) {
  for (int y = 1; y <= 398; ++y) {
    for (int x = 1; x <= 598; ++x) {
      std::uint32_t r = Host::RandomBelow(2);
      int dy = static_cast<int>(Host::RandomBelow(3)) - 1;
      int dx = static_cast<int>(Host::RandomBelow(3)) - 1;
      MyCg::RowTable& source = r == 0 ? screen : page;
      // The pixel may take its own colour (r = 0, dy = dx = 0): source and destination coincide.
      std::memmove(screen[static_cast<std::size_t>(y)] + 3 * x,
                   source[static_cast<std::size_t>(y + dy)] + 3 * (x + dx), 3);
    }
  }
}

// The page text buffer's lines drawn with PutText at the stage's places, boxed in white or clear.
inline void DrawTextLines(Image::TBitmap& surface, UnitBmp::TextMode mode) {
  surface.Font() = UnitBmp::TextFont();
  surface.SetBrushColor(Image::RGB(255, 255, 255));
  if (mode == UnitBmp::TextMode::clear) surface.SetBrushStyle(Image::TBrushStyle::bsClear);
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  for (int i = 0; i < text.count && i < UnitCommon::kMaxTextLines; ++i) {
    Host::PutText(surface, UnitBmp::kTextLeft, UnitBmp::kTextTop + UnitBmp::kTextLineStep * i,
                  text.lines[static_cast<std::size_t>(i)]);
  }
}

// One frame of a screen: boxed text, the plain walk, clear text.
inline void RenderFrame(Image::TBitmap& screen, MyCg::RowTable& screenRows, MyCg::RowTable& page) {
  Reference::DrawTextLines(screen, UnitBmp::TextMode::boxed);
  DissolveStep(screenRows, page);
  Reference::DrawTextLines(screen, UnitBmp::TextMode::clear);
}

}  // namespace Reference

// tests/support/ReferenceDissolve.h -- the dissolve written plainly, pixel by pixel, for tests and
// benchmarks to hold the fast one against.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/MyCg.h"
#include "host/Random.h"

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

}  // namespace Reference

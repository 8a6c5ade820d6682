// runtime/Presentation.cpp -- how the picture area reaches the screen, for every window backend alike.
#include "runtime/Presentation.h"

#include <algorithm>
#include <cstdio>

#include "runtime/FormLayout.h"

namespace Runtime {
namespace {

// Division that rounds toward minus infinity, so a point left of or above the client area stays
// outside it at every scale.
int FloorDivide(int value, int divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }

}  // namespace

Placement WindowPlacement(int scale) { return {std::max(1, scale), {0, 0}}; }

Placement FullscreenPlacement(Size screen, Size client) {
  const int width = std::max(1, client.width), height = std::max(1, client.height);
  const int scale = std::max(1, std::min(screen.width / width, screen.height / height));
  return {scale, {(screen.width - width * scale) / 2, (screen.height - height * scale) / 2}};
}

int FittingScale(int wanted, Size usable) {
  if (usable.width <= 0 || usable.height <= 0) return wanted;
  int scale = wanted;
  while (scale > 1 && (kPictureWidth * scale > usable.width || kPictureHeight * scale > usable.height)) --scale;
  return std::max(1, scale);
}

int WindowScale(int asked, int desktop, Size usable) {
  const int scale = FittingScale(asked > 0 ? asked : desktop, usable);
  if (asked > 0 && scale < asked) {
    std::fprintf(stderr, "vestrel: --scale %d does not fit the screen (%d x %d free): the window takes scale %d\n", asked,
                 usable.width, usable.height, scale);
  }
  return scale;
}

Area PanelInWindow(const Placement& placement, const Area& panel) {
  const int scale = placement.scale;
  return {placement.origin.x + panel.left * scale, placement.origin.y + panel.top * scale, panel.width * scale,
          panel.height * scale};
}

std::optional<Point> PicturePoint(const Placement& placement, const Area& panel, bool panelVisible, Point window,
                                  bool anywhere) {
  if (!panelVisible) return std::nullopt;
  // The paint box shows as far as the panel holds it.
  const int width = std::min(kPictureWidth, panel.width), height = std::min(kPictureHeight, panel.height);
  if (width <= 0 || height <= 0) return std::nullopt;
  Point point{FloorDivide(window.x - placement.origin.x, placement.scale) - panel.left,
              FloorDivide(window.y - placement.origin.y, placement.scale) - panel.top};
  if (anywhere) {
    point.x = std::clamp(point.x, 0, width - 1);
    point.y = std::clamp(point.y, 0, height - 1);
  }
  if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height) return std::nullopt;
  return point;
}

}  // namespace Runtime

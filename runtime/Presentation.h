// runtime/Presentation.h -- how the picture area reaches the screen, for every window backend alike:
// its scale, where it lies in the window or on a fullscreen screen, and which picture point a
// window point falls on.
#pragma once

#include <optional>

namespace Runtime {

// The largest scale the reader may ask for: more than any screen holds, so a larger one is a typo.
constexpr int kMaxScale = 16;

// How the main window shows the picture area. Only the presentation changes: the picture, the text
// and the dissolve stay 600 x 400 pixels.
struct Presentation {
  // Each picture pixel as scale x scale screen pixels, nearest neighbour; 0: the desktop's own scale
  // (what fits the screen of it).
  int scale = 0;
  // The picture at the largest whole scale that fits the screen, centred on black; clicks anywhere
  // turn the page. F11 and Alt+Enter switch between the two.
  bool fullscreen = false;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

// A rectangle: its top-left corner and its size.
struct Area {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where the client area lies in the window's pixels, and how many of them a picture pixel takes
// each way.
struct Placement {
  int scale = 1;
  Point origin;
};

// In a window: the client area fills it from its corner, at the window's scale.
Placement WindowPlacement(int scale);
// Fullscreen: the client area at the largest whole scale at which it fits the screen (1 at least),
// centred on it.
Placement FullscreenPlacement(Size screen, Size client);
// The largest scale, up to wanted, at which the picture fits the usable part of the screen; 1 at
// least. An unknown screen (no width or height) takes wanted as it is.
int FittingScale(int wanted, Size usable);

// The scale a window opens at: the one asked for (--scale), else the desktop's, as far as the usable
// screen holds the picture (FittingScale). A scale asked for that does not fit is reduced, and one
// line on standard error says so.
int WindowScale(int asked, int desktop, Size usable);

// The panel (in client-area pixels) as it lies in the window, in the window's pixels.
Area PanelInWindow(const Placement& placement, const Area& panel);

// The picture point under a window point: the window's pixels to the client area's (a square of the
// scale is one pixel), less the panel's corner. Outside the picture area that shows (the paint box
// clipped to the panel) there is none, unless the whole window counts (anywhere: fullscreen, the web
// page's stage), where a point outside counts at the nearest point of the picture. None while the
// panel is hidden.
std::optional<Point> PicturePoint(const Placement& placement, const Area& panel, bool panelVisible, Point window,
                                  bool anywhere);

}  // namespace Runtime

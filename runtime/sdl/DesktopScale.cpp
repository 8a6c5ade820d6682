// runtime/sdl/DesktopScale.cpp -- the desktop's scale from GDK_SCALE or the X server's Xft.dpi.
#include "runtime/sdl/DesktopScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "runtime/Presentation.h"

namespace Runtime {
namespace {

// Dots per inch that count as scale 1; an Xft.dpi value is divided by it.
constexpr double kBaseDpi = 96.0;

}  // namespace

int ScaleOfGdkScale(const char* value) {
  if (value == nullptr) return 0;
  int scale = 0;
  const char* end = value + std::strlen(value);
  const auto [stop, error] = std::from_chars(value, end, scale);
  // The whole string must be the number: "2" gives 2, while "2x" (stop short of end), "", "0" or a
  // value above kMaxScale all give 0.
  return error == std::errc() && stop == end && scale >= 1 && scale <= kMaxScale ? scale : 0;
}

int ScaleOfXftDpi(const std::string& value) {
  char* end = nullptr;
  const double dpi = std::strtod(value.c_str(), &end);
  // The negated comparison also turns away NaN, and anything below 96 gives 0 so the caller falls
  // back to 1; 144 gives 1 and 192 gives 2 after truncation.
  if (end == value.c_str() || !(dpi >= kBaseDpi) || dpi > kBaseDpi * kMaxScale) return 0;
  return static_cast<int>(dpi / kBaseDpi);
}

int DesktopScale() {
  if (const int scale = ScaleOfGdkScale(std::getenv("GDK_SCALE")); scale > 0) return scale;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  int scale = 0;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        // The value's size counts its terminating NUL, so one byte less is taken.
        scale = ScaleOfXftDpi(std::string(value.addr, value.size > 0 ? value.size - 1 : 0));
      }
      XrmDestroyDatabase(database);
    }
  }
  XCloseDisplay(display);
  return scale > 0 ? scale : 1;
}

}  // namespace Runtime

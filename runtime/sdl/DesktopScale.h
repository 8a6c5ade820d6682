// runtime/sdl/DesktopScale.h -- the whole-number scale the Linux desktop asks programs to draw at.
#pragma once

#include <string>

namespace Runtime {

// The scale a GDK_SCALE value asks for: a whole number from 1, else 0 (unset or not a number).
int ScaleOfGdkScale(const char* value);
// The scale an Xft.dpi value gives: the dots per inch over 96, rounded down; 0 when it is no number.
int ScaleOfXftDpi(const std::string& value);

// The desktop's scale: GDK_SCALE when it is set, else the X server's Xft.dpi resource (what
// xrdb loads) over 96, rounded down; 1 when neither says.
int DesktopScale();

}  // namespace Runtime

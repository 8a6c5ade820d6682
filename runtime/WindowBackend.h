// runtime/WindowBackend.h -- the desktop window backend of the platform the program is built for:
// SDL2 on Linux (runtime/sdl/), the Win32 API on Windows (runtime/win32/), the canvas in the browser
// (runtime/web/).
#pragma once

#include <memory>

#include "runtime/Backend.h"

namespace Runtime {

// Connects to the desktop; raises std::runtime_error when there is none to use.
std::unique_ptr<Backend> CreateWindowBackend();

// Where the window takes the desktop's own scale from, in words for --help.
const char* DesktopScaleRule();

}  // namespace Runtime

// host/sdl/SdlBackend.h -- the SDL2 window backend: a real window on the desktop.
#pragma once

#include <memory>

#include "host/Backend.h"

namespace Host {

// Initialises SDL's video side; raises std::runtime_error when there is no display to use.
std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace Host

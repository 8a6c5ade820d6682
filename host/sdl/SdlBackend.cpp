// host/sdl/SdlBackend.cpp -- the SDL2 window backend.

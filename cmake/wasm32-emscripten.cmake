# Toolchain of the web build: Debian's emscripten (package emscripten), around its own platform file.
#   cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake

# Test programs run under Node; Node 20 runs the generated JavaScript only without its fetch.
# (Set before the platform file, which otherwise names plain node.)
set(CMAKE_CROSSCOMPILING_EMULATOR node;--no-experimental-fetch CACHE STRING "Runs a program of the web build under Node")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The compiler runs its JavaScript tools with the node on PATH; when that node is not Debian's,
# they find Debian's modules (acorn) only through NODE_PATH.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# C++ exceptions everywhere, GoogleTest included: the JavaScript-based kind, since native wasm
# exceptions do not link together with ASYNCIFY in this version.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")


#!/usr/bin/env bash
# The web build: compiles the player to WebAssembly with Debian's emscripten and writes
# dist/vestrel-VERSION-web.zip, a folder of static files (its path is printed last).
#   bash scripts/web.sh           installs what it needs, builds, writes the zip
#   bash scripts/web.sh --serve   the same, then serves the folder on 127.0.0.1 until interrupted
#   bash scripts/web.sh --test    the same, then runs the unit tests under Node and the end-to-end
#                                 tests in headless Chromium
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
mode=build
case "${1:-}" in
  "") ;;
  --serve) mode=serve ;;
  --test) mode=test ;;
  *) echo "usage: bash scripts/web.sh [--serve | --test]" >&2; exit 2 ;;
esac

bash "$root/scripts/deps.sh" web
if [ "$mode" = test ]; then bash "$root/scripts/deps.sh" play test; fi
# The compiler's JavaScript tools need Debian's Node modules when the node on PATH is not Debian's.
export NODE_PATH=/usr/share/nodejs

# FreeType's sources: Debian's source package of the FreeType this machine has (so text draws as in
# the desktop build), fetched once into build/web-deps/.
freetype="$root/build/web-deps/freetype"
if [ ! -f "$freetype/src/base/ftbase.c" ]; then
  echo "== FreeType sources (Debian's source package)"
  rm -rf "$freetype"
  bash "$root/scripts/debian-source.sh" freetype libfreetype6 "$freetype"
fi

# libarchive and zlib's sources for the page's archive reader: Debian's source packages of the ones
# this machine has (the desktop player's), fetched once into build/web-deps/; the web build compiles
# what reading zip and LHA from memory takes (host/web/CMakeLists.txt).
libarchive="$root/build/web-deps/libarchive"
zlib="$root/build/web-deps/zlib"
if [ ! -f "$libarchive/libarchive/archive_read.c" ]; then
  echo "== libarchive sources (Debian's source package)"
  rm -rf "$libarchive"
  bash "$root/scripts/debian-source.sh" libarchive libarchive13 "$libarchive"
fi
if [ ! -f "$zlib/inflate.c" ]; then
  echo "== zlib sources (Debian's source package)"
  rm -rf "$zlib"
  bash "$root/scripts/debian-source.sh" zlib zlib1g "$zlib"
fi

echo "== Web build (warnings are errors)"
build="$root/build/web"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/wasm32-emscripten.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVESTREL_WERROR=ON -DVESTREL_TESTS="$([ "$mode" = test ] && echo ON || echo OFF)" \
  -DVESTREL_FREETYPE_SOURCE_DIR="$freetype" -DVESTREL_LIBARCHIVE_SOURCE_DIR="$libarchive" \
  -DVESTREL_ZLIB_SOURCE_DIR="$zlib" >/dev/null
cmake --build "$build" -j"$jobs"

echo "== Zip"
version=$(bash "$root/scripts/version.sh")
name="vestrel-$version-web"
site="$build/web/site"
mkdir -p "$root/dist"
zip_file="$root/dist/$name.zip"
rm -rf "$build/zip" "$zip_file"
mkdir -p "$build/zip"
cp -r "$site" "$build/zip/$name"
(cd "$build/zip" && zip -q -r -X "$zip_file" "$name")

# The page's tests and the server use playwright-core, locked in tests/web/package-lock.json.
if [ "$mode" != build ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --silent)
fi
case "$mode" in
  serve)
    echo "$zip_file"
    exec node "$root/tests/web/server.mjs" "$site"
    ;;
  test)
    echo "== Web unit tests under Node"
    ctest --test-dir "$build" -j"$jobs" --output-on-failure
    echo "== Web end-to-end tests in headless Chromium"
    # vestrel-preview of this machine's build, whose frames the page's must match.
    if [ ! -f "$root/build/ci/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$root/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_WERROR=ON >/dev/null
    fi
    cmake --build "$root/build/ci" --target vestrel-preview -j"$jobs"
    (cd "$root/tests/web" &&
       VESTREL_SITE="$site" VESTREL_PREVIEW="$root/build/ci/tools/vestrel-preview" VESTREL_SOURCE_DIR="$root" \
       node --test --test-concurrency=1 ./*.test.mjs)
    ;;
esac
echo "$zip_file"

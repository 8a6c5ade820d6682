#!/usr/bin/env bash
# The Windows build: cross-compiles the 32-bit vestrel.exe, vestrel-preview.exe and the stand-in
# GuruGuruSMF.dll with mingw-w64 and writes dist/vestrel-VERSION-windows-x86.zip (its path is
# printed last).
#   bash scripts/windows.sh          installs what it needs, builds, writes the zip
#   bash scripts/windows.sh --test   also runs the unit and end-to-end tests under Wine on Xvfb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
run_tests=false
case "${1:-}" in
  "") ;;
  --test) run_tests=true ;;
  *) echo "usage: bash scripts/windows.sh [--test]" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# Wine runs 32-bit programs with the i386 packages of the same system.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
if $run_tests; then
  bash "$root/scripts/deps.sh" play test windows
  # The tests run Wine as on a Japanese system.
  if ! locale -a | grep -qix 'ja_JP.utf8'; then
    "${sudo_cmd[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
else
  bash "$root/scripts/deps.sh" play windows
fi

# libarchive, which reads the stories packed in zip and LHA archives, built for Windows once into
# build/windows-deps/ from Debian's source package of the libarchive this machine has (Debian's
# patches applied), as a static library with zlib from libz-mingw-w64-dev and nothing else: the
# player reads archives only, in memory.
deps="$root/build/windows-deps"
libarchive="$deps/libarchive"
if [ ! -f "$libarchive/lib/libarchive_static.a" ]; then
  echo "== libarchive for Windows (Debian's source package)"
  bash "$root/scripts/debian-source.sh" libarchive libarchive13 "$deps/libarchive-source"
  rm -rf "$deps/libarchive-build" "$libarchive"
  off=()
  for feature in MBEDTLS NETTLE OPENSSL LIBB2 LZ4 LZO LZMA ZSTD BZip2 LIBXML2 EXPAT PCREPOSIX LIBGCC CNG \
                 TAR CPIO CAT XATTR ACL ICONV TEST INSTALL; do
    off+=("-DENABLE_$feature=OFF")
  done
  cmake -S "$deps/libarchive-source" -B "$deps/libarchive-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release "${off[@]}" -DPOSIX_REGEX_LIB=NONE \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include >/dev/null
  cmake --build "$deps/libarchive-build" --target archive_static -j"$jobs" >/dev/null
  mkdir -p "$libarchive/lib" "$libarchive/include"
  cp "$deps/libarchive-build/libarchive/libarchive_static.a" "$libarchive/lib/"
  cp "$deps/libarchive-source/libarchive/archive.h" "$deps/libarchive-source/libarchive/archive_entry.h" \
     "$libarchive/include/"
fi

echo "== Windows build (warnings are errors)"
build="$root/build/windows"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVESTREL_WERROR=ON -DVESTREL_TESTS="$($run_tests && echo ON || echo OFF)" \
  -DVESTREL_LIBARCHIVE_PREFIX="$libarchive" -DVESTREL_LINUX_PREVIEW="$root/build/ci/tools/vestrel-preview" >/dev/null
cmake --build "$build" -j"$jobs"

echo "== Zip"
version=$(bash "$root/scripts/version.sh")
name="vestrel-$version-windows-x86"
stage="$build/zip/$name"
rm -rf "$build/zip"
mkdir -p "$stage/sample"
for program in app/vestrel.exe tools/vestrel-preview.exe midi/GuruGuruSMF.dll; do
  i686-w64-mingw32-strip -o "$stage/$(basename "$program")" "$build/$program"
done
cp -r "$root/sample/dat" "$stage/sample/dat"
cp "$stage/GuruGuruSMF.dll" "$stage/sample/dat/"
# Text files as Windows editors expect them: CR LF line ends; the README in UTF-8 with a byte-order mark.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$root/packaging/windows/README.txt"; } > "$stage/README.txt"
sed 's/$/\r/' "$root/LICENSE" > "$stage/LICENSE.txt"
mkdir -p "$root/dist"
zip_file="$root/dist/$name.zip"
rm -f "$zip_file"
(cd "$build/zip" && zip -q -r -X "$zip_file" "$name")

if $run_tests; then
  echo "== Windows tests under Wine"
  # vestrel-preview of this machine's build, whose frames the Windows one must match byte for byte.
  if [ ! -f "$root/build/ci/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_WERROR=ON >/dev/null
  fi
  cmake --build "$root/build/ci" --target vestrel-preview -j"$jobs"
  export WINEPREFIX="$build/wine"
  sh "$root/tests/wine/prefix.sh" "$WINEPREFIX"
  # One X server and one wineserver for the whole run, both ended at the end: Wine's desktop stays
  # with the display its session first met, and the end-to-end test takes this one
  # (VESTREL_WINE_DISPLAY). Wine's services start first, with standard handles that lead nowhere:
  # they would keep a test's output pipes open.
  display_file=$(mktemp)
  # Room for the window at scale 2 (1200 x 800 and Wine's frame).
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 200); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$display_file")" VESTREL_WINE_DISPLAY=":$(head -n 1 "$display_file")"
  wineserver -k 2>/dev/null || true
  wineserver -p60 </dev/null >/dev/null 2>&1
  "$build/wine-run" cmd.exe /c exit </dev/null >/dev/null 2>&1
  # Wine itself now and then crashes while a finished test program exits (the test has printed
  # PASSED, then the process ends with SIGSEGV): a failed test runs once more. A fault of ours
  # fails again.
  ctest --test-dir "$build" -j"$jobs" --output-on-failure --repeat until-pass:2
fi
echo "$zip_file"

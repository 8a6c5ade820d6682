#!/usr/bin/env bash
# Installs the Debian 12 packages of the named sets that are missing; says nothing when all are there.
#   bash scripts/deps.sh play        what building and playing needs
#   bash scripts/deps.sh play test   that, plus the tests, fuzzing, the X server tools and the package checks
#   bash scripts/deps.sh play package   that, plus what building the Debian package needs
#   bash scripts/deps.sh windows     the cross compilers and Wine of the Windows build
#   bash scripts/deps.sh web         emscripten, Chromium and Node of the web build
set -euo pipefail

# Building the player and vestrel-preview (libarchive reads stories in archives, Xlib the desktop's
# scale, libspeechd reads aloud and MeCab gives espeak-ng Japanese in kana, python3 draws the window
# icon), and what the player needs
# at run time: the Japanese gothic face of the page text, the X core fonts that message boxes draw
# with, and MeCab's dictionary.
play=(
  build-essential cmake pkg-config python3
  libsdl2-dev libfreetype-dev libfontconfig-dev libarchive-dev libx11-dev libspeechd-dev libmecab-dev
  fonts-ipafont-gothic xfonts-base mecab-ipadic-utf8
)
# Unit tests, benchmarks (with Xlib and MIT-SHM for the standing-page floor) and fuzzing; the
# end-to-end tests' X server and tools (xrdb loads a desktop's scale, openbox is the window manager
# that fullscreen needs, speech-dispatcher with espeak-ng hears the player read aloud, and espeak-ng's
# own program shows how it says what it is given); the desktop's
# defaults as xdg-mime and gio see them (xdg-utils, libglib2.0-bin); the checks of the package
# (devscripts: hardening-check).
test=(
  googletest libgtest-dev libbenchmark-dev libx11-dev libxext-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils x11-xserver-utils openbox imagemagick python3 speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  xdg-utils libglib2.0-bin
  lintian desktop-file-utils appstream man-db devscripts
)
# The Debian package: dpkg-shlibdeps and dpkg-buildflags, and the file type test CPack runs.
package=(dpkg-dev file)
# The Windows build and its tests (scripts/windows.sh, which enables the i386 architecture first):
# the 32-bit mingw-w64 compilers, GoogleTest's sources, the zip tool, and Wine running 32-bit
# programs with its fonts, the X libraries it draws with, and the Japanese locale it runs in.
windows=(
  g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev googletest zip
  wine wine32:i386 fonts-wine locales
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxinerama1:i386 libxcomposite1:i386
  libxfixes3:i386
)
# The web build and its tests (scripts/web.sh): the compiler, the browser the tests drive, Node
# and npm for the tests, the face the page ships with the subsetter that cuts it into pieces
# (Debian's fontTools) and the kanji frequency ranks that order them (kanjidic), the source package
# tools that unpack FreeType, the web server the publishing test serves the page with, and the speech
# service through which Chromium reads a page aloud (speech-dispatcher with its espeak-ng voices).
# npm comes with some Node packages from outside Debian, which conflict with Debian's npm: it is
# installed only where no npm is found.
web=(emscripten chromium nodejs fonts-ipafont-gothic python3-fonttools kanjidic dpkg-dev zip nginx speech-dispatcher
     speech-dispatcher-espeak-ng)
if ! command -v npm >/dev/null 2>&1; then web+=(npm); fi

if [ $# -eq 0 ]; then
  echo "usage: bash scripts/deps.sh SET... (sets: play, test, package, windows, web)" >&2
  exit 2
fi
packages=()
for set in "$@"; do
  case "$set" in
    play) packages+=("${play[@]}") ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    web) packages+=("${web[@]}") ;;
    *) echo "deps.sh: unknown set '$set' (sets: play, test, package, windows, web)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# Wait for another package manager run (an automatic update, a second set-up) instead of failing.
apt=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600)
# The package manager's progress goes to a log that is shown only when the installation fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${apt[@]}" update -qq &&
       DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "deps.sh: installing ${missing[*]} failed" >&2
  exit 1
fi

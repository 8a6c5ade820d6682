#!/bin/sh
# Sets up the Wine prefix the Windows build's tests run in, once; later calls return at once.
#   sh tests/wine/prefix.sh PREFIX
# A 32-bit prefix (the programs are 32-bit) with the fonts Debian leaves out of it, the Japanese
# interface faces mapped to IPA Gothic, Wine drawing its own window frames (Xvfb runs no window
# manager, and Wine would wait for one at every window close). A test run starts one persistent
# wineserver for the prefix first (scripts/windows.sh does), so each program starts in a fraction
# of a second.
set -eu
prefix=$1
export WINEPREFIX="$prefix" WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winebus.sys=d;winedbg.exe=d"

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9

if [ ! -f "$prefix/vestrel-ready" ]; then
  rm -rf "$prefix"
  # No display for the set-up: wineboot then shows no window.
  env -u DISPLAY wineboot --init </dev/null >/dev/null 2>&1
  wineserver -w
  cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  registry=$(mktemp)
  # regedit reads UTF-16 files with a byte-order mark and CR LF line ends.
  printf '%s\r\n' \
    'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' \
    '"MS PGothic"="IPAPGothic"' \
    '"MS UI Gothic"="IPAPGothic"' \
    '"ＭＳ ゴシック"="IPAGothic"' \
    '"MS Gothic"="IPAGothic"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
    '"Managed"="N"' '' | iconv -f UTF-8 -t UTF-16 > "$registry"
  env -u DISPLAY wine regedit /S "$(winepath -w "$registry")" </dev/null >/dev/null 2>&1
  rm -f "$registry"
  wineserver -w
  touch "$prefix/vestrel-ready"
fi

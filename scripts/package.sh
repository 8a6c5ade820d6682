#!/usr/bin/env bash
# Builds the Debian package dist/vestrel_VERSION_ARCH.deb: a release build installed under /usr,
# packed by CPack's DEB generator with the dependencies dpkg-shlibdeps finds. Prints its path.
# The packaged player takes its MIDI library from /usr/lib/<multiarch>/vestrel alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" play package

build="$root/build/package"
# Debian's build flags, with every hardening feature, on top of the release build; and what
# Debian 12's dpkg-buildflags leaves out though its compiler has it: stack clash protection,
# control flow protection, and the fortified checks of sizes known only at run time (level 3).
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
export DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection"
export DEB_CPPFLAGS_MAINT_STRIP="-D_FORTIFY_SOURCE=2" DEB_CPPFLAGS_MAINT_APPEND="-D_FORTIFY_SOURCE=3"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DVESTREL_INSTALLED_LIBRARY_ONLY=ON -DVESTREL_TESTS=OFF -DVESTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
mkdir -p "$root/dist"
rm -f "$root"/dist/vestrel_*.deb
for deb in "$build"/cpack/vestrel_*.deb; do
  mv "$deb" "$root/dist/"
  echo "$root/dist/$(basename "$deb")"
done

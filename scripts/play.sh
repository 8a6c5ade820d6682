#!/usr/bin/env bash
# Builds the player and plays the bundled sample story in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" play

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESTREL_TESTS=OFF -DVESTREL_BENCH=OFF >/dev/null
cmake --build "$build" --target vestrel GuruGuruSMF -j"$(nproc)"

# The player reads dat/ from its current folder: story, pictures and the MIDI library.
stage="$build/play"
rm -rf "$stage"
mkdir -p "$stage"
cp -r "$root/sample/dat" "$stage/dat"
cp "$build/midi/GuruGuruSMF.so" "$stage/dat/"
cd "$stage"
exec "$build/app/vestrel"

#!/usr/bin/env bash
# Builds the player and plays the bundled sample story in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" play

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESTREL_TESTS=OFF -DVESTREL_BENCH=OFF >/dev/null
cmake --build "$build" --target vestrel GuruGuruSMF -j"$(nproc)"

# The player reads dat/ from its current folder and finds the stand-in MIDI library beside itself.
cd "$root/sample"
exec "$build/app/vestrel"

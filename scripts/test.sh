#!/usr/bin/env bash
# Builds and runs every test: unit and end-to-end tests, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for a bounded time, the
# Windows build with its tests under Wine, the web build with its tests under Node and in headless
# Chromium, and the Debian package (built, checked with lintian, unpacked and played).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The fuzzing stage takes about three minutes, shared among the targets (each at least 20 s);
# VESTREL_FUZZ_SECONDS sets each target's time instead.
fuzzers=("$root"/fuzz/*_fuzz.cpp)
fuzz_share=$((180 / ${#fuzzers[@]}))
fuzz_seconds=${VESTREL_FUZZ_SECONDS:-$((fuzz_share > 20 ? fuzz_share : 20))}
bash "$root/scripts/deps.sh" play test package

echo "== Build (warnings are errors)"
cmake -S "$root" -B "$root/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_WERROR=ON >/dev/null
cmake --build "$root/build/ci" -j"$jobs"

echo "== Sanitizer build"
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DVESTREL_WERROR=ON -DVESTREL_SANITIZE=ON \
  -DVESTREL_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j"$jobs"

echo "== Fuzz build"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_FUZZ=ON \
  -DVESTREL_TESTS=OFF -DVESTREL_BENCH=OFF >/dev/null
cmake --build "$root/build/fuzz" -j"$jobs"

echo "== Fuzzing, ${fuzz_seconds} s per target"
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" .cpp)
  corpus=$(mktemp -d)
  if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$corpus/"; fi
  (cd "$corpus" && "$root/build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
     -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
  rm -rf "$corpus"
done

echo "== Unit tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" -LE e2e -j"$jobs" --output-on-failure

echo "== Unit and end-to-end tests"
ctest --test-dir "$root/build/ci" -j"$jobs" --output-on-failure

echo "== Windows build, zip and tests under Wine"
bash "$root/scripts/windows.sh" --test

echo "== Web build, zip and tests under Node and in headless Chromium"
bash "$root/scripts/web.sh" --test

echo "== Debian package"
deb=$(bash "$root/scripts/package.sh" | tail -n 1)
python3 "$root/tests/package/test_package.py" --deb "$deb" --build-dir "$root/build/package" --source-dir "$root"

echo "== The repository's sample as it was"
# No test may write into the bundled story (a player's output, a place, a screenshot).
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  written=$(git -C "$root" status --porcelain --untracked-files=all -- sample)
  if [ -n "$written" ]; then
    printf '%s\n' "$written"
    echo "test.sh: the tests wrote into sample/" >&2
    exit 1
  fi
fi

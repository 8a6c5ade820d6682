#!/usr/bin/env bash
# Prints Vestrel's version, as the top CMakeLists.txt's project() line gives it (for the scripts
# that name their zips after it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sed -n 's/^project(Vestrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"

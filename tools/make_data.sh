#!/usr/bin/env bash
# Draws the key-cap pictures and makes the click sound again, into data/.
# Usage: bash tools/make_data.sh [build-dir]   (default: build)
# The generated files are committed; a normal build does not need this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build"
fi
cmake --build "$build" --target make_keycaps make_klack -j "$(nproc)"

"$build/tools/make_keycaps" "$root/data/pictures"
"$build/tools/make_klack" "$root/data/klack"

#!/usr/bin/env bash
# Takes the README's screenshots: builds the screenshot test and runs the whole till on the
# headless display at 1024 x 768, saving welcome.png, sale.png, menu.png, products.png and
# editor.png into docs/screenshots/.
# Usage: bash tools/screenshots.sh [build-dir]   (default: build)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$source_dir/build}"
target="$source_dir/docs/screenshots"

cmake -S "$source_dir" -B "$build" >/dev/null
cmake --build "$build" --target e2e_ScreenshotsTest -j "$(nproc)"
mkdir -p "$target"
LADORA_SCREENSHOT_DIR="$target" "$build/tests/e2e_ScreenshotsTest" >"$build/screenshots.log" 2>&1 || {
  echo "screenshots.sh: the screenshot run failed; see $build/screenshots.log" >&2
  grep -a -E 'Failure|FAILED' -A4 "$build/screenshots.log" >&2 || true
  exit 1
}
ls -l "$target"/*.png

#!/usr/bin/env bash
# Checks the rules of the source tree's layers by what each file includes: the platform layer
# includes nothing of the core or the screens, the core nothing of the screens, SDL is included
# only by the kit's backend sources, each named for it ("DisplaySDL.cpp", "FontLibrarySDLttf.cpp"),
# never by a header, and no kit header names one of SDL's types or functions (so none reaches a
# kit interface), and the database libraries only by the core. The libraries' private linking keeps their
# include paths from other targets, but an include written with its full path would still
# compile; this catches it.
set -u
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$source_dir" || exit 1

failures=0
# violations PATTERN FILES...: prints every include line of the files that matches PATTERN.
violations() {
  local pattern="$1"
  shift
  [ "$#" -eq 0 ] && return 0
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@"
}
# sdl_names FILES...: prints every line of the files that names one of SDL's or its libraries'
# types or functions (SDL_Event, Mix_Chunk, TTF_Font, IMG_Load, ...) outside a line comment.
sdl_names() {
  [ "$#" -eq 0 ] && return 0
  grep -HnE '^([^/]|/[^/])*\b(SDL|Mix|TTF|IMG)_[A-Za-z]' "$@"
}
check() {
  local rule="$1" found="$2"
  if [ -n "$found" ]; then
    echo "FAIL: $rule"
    echo "$found"
    failures=$((failures + 1))
  fi
}

mapfile -t kit_files < <(find kit -name '*.h' -o -name '*.cpp' | sort)
mapfile -t kit_headers < <(find kit -name '*.h' | sort)
mapfile -t kit_plain_sources < <(find kit -name '*.cpp' ! -name '*SDL*' | sort)
mapfile -t app_files < <(find app -name '*.h' -o -name '*.cpp' | sort)
mapfile -t outside_kit < <(find app ui main -name '*.h' -o -name '*.cpp' | sort)
mapfile -t outside_app < <(find kit ui -name '*.h' -o -name '*.cpp' | sort)

[ "${#kit_files[@]}" -gt 0 ] && [ "${#app_files[@]}" -gt 0 ] || { echo "FAIL: no sources found in $source_dir"; exit 1; }

check "kit/ includes app/ or ui/" "$(violations 'app/|ui/' "${kit_files[@]}")"
check "app/ includes ui/" "$(violations 'ui/' "${app_files[@]}")"
check "SDL included outside kit/" "$(violations 'SDL' "${outside_kit[@]}")"
check "SDL included by a kit header" "$(violations 'SDL' "${kit_headers[@]}")"
check "SDL included by a kit source whose name does not say so" "$(violations 'SDL' "${kit_plain_sources[@]}")"
check "a kit header names SDL's types or functions" "$(sdl_names "${kit_headers[@]}")"
check "a database library included outside app/" "$(violations 'sqlite3|libpq' "${outside_app[@]}")"

# The check itself must see an include: a rule that matches nothing would pass for ever.
[ -n "$(violations 'SDL' kit/display/DisplaySDL.cpp)" ] || { echo "FAIL: the SDL pattern finds nothing"; exit 1; }
[ -n "$(sdl_names kit/media/AudioOutputSDLmixer.cpp)" ] || { echo "FAIL: the SDL name pattern finds nothing"; exit 1; }
[ -z "$(sdl_names <(echo '  // SDL_image reads it'))" ] || { echo "FAIL: the SDL name pattern counts comments"; exit 1; }
[ -n "$(violations 'sqlite3' app/SQLConnection.cpp)" ] || { echo "FAIL: the SQLite pattern finds nothing"; exit 1; }

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "PASS: the layers include only what they may"

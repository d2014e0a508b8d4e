#!/usr/bin/env bash
# Checks that each layer's headers are found only through the layer's own include root in the
# build tree (cmake/Targets.cmake, ladora_headers): with the platform layer's root alone a core
# or screen header cannot be included, with the core's roots no screen header, and each root
# finds its own layer's headers. So a target that does not link a layer cannot include it.
set -u
build="$(cd "${1:?usage: include_scopes.sh BUILD_DIR}" && pwd)"
compiler="${CXX:-c++}"
command -v "$compiler" >/dev/null 2>&1 || { echo "SKIP: no C++ compiler ($compiler)"; exit 77; }
[ -d "$build/include/kit/kit" ] || { echo "FAIL: $build has no include root for kit"; exit 1; }

# Compiled in an empty directory: a quoted include is looked for beside the including file
# first, which for standard input is the current directory.
work="$(mktemp -d "${TMPDIR:-/tmp}/include_scopes.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
# compiles INCLUDE LAYERS...: whether a file holding only the include compiles with the roots.
compiles() {
  local header="$1"
  shift
  local flags=()
  for layer in "$@"; do
    flags+=("-I$build/include/$layer")
  done
  printf '#include "%s"\n' "$header" | "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" -x c++ - 2>/dev/null
}
expect() {
  local want="$1" header="$2"
  shift 2
  if compiles "$header" "$@"; then got=yes; else got=no; fi
  if [ "$got" != "$want" ]; then
    echo "FAIL: \"$header\" with the roots of $*: compiles $got, expected $want"
    failures=$((failures + 1))
  fi
}

expect yes kit/support/List.h kit
expect no app/Money.h kit
expect no ui/Timer.h kit
expect yes app/Money.h kit app
expect no ui/Timer.h kit app
expect yes ui/Timer.h kit app ui
expect no tests/support/TempDir.h kit app ui

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: each layer's headers are found only through its own include root"

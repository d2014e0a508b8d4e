#!/usr/bin/env bash
# Checks that every source file opens with a sentence on what it holds: the first line of each
# .h and .cpp file under kit app ui main tests bench tools is a "// " comment with text in it,
# so that a reader of the tree sees first what a file is for, not a #pragma or an #include.
set -u
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$source_dir" || exit 1

# missing FILES...: prints every file whose first line is not a comment with text.
missing() {
  local file first
  for file in "$@"; do
    IFS= read -r first < "$file" || first=""
    [[ "$first" =~ ^//\ [^[:space:]] ]] || echo "$file: ${first:-<empty first line>}"
  done
}

mapfile -t files < <(find kit app ui main tests bench tools \( -name '*.h' -o -name '*.cpp' \) | sort)
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no sources found in $source_dir"; exit 1; }

# The check itself must catch a file that opens otherwise, or it would pass for ever.
scratch="$(mktemp -d)" || exit 1
trap 'rm -rf "$scratch"' EXIT
printf '#pragma once\n' > "$scratch/NoSentence.h"
printf '\n// A sentence below a blank line.\n' > "$scratch/BlankFirst.cpp"
printf '//\n' > "$scratch/EmptyComment.h"
printf '// Holds a sentence.\n' > "$scratch/Good.h"
[ "$(missing "$scratch"/*.h "$scratch"/*.cpp | wc -l)" -eq 3 ] || { echo "FAIL: the check misjudges files"; exit 1; }

found="$(missing "${files[@]}")"
if [ -n "$found" ]; then
  echo "FAIL: files that do not open with a sentence on what they hold:"
  echo "$found"
  exit 1
fi
echo "PASS: all ${#files[@]} source files open with a sentence on what they hold"

#!/usr/bin/env bash
# Formats the C++ sources with the tree's .clang-format.
#   bash scripts/format.sh              formats every tracked C++ file in place
#   bash scripts/format.sh FILE...      formats only those files
#   bash scripts/format.sh --check      changes nothing; lists the files clang-format would
#                                       change and fails if there is any (CI runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
command -v clang-format > /dev/null || { echo "format.sh: clang-format is not installed (bash scripts/deps.sh)"; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cc' '*.hpp')
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" clang-format -i
  exit 0
fi

# A file needs formatting when clang-format's output differs from it.
unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" \
  sh -c 'clang-format --style=file "$1" | cmp -s - "$1" || echo "$1"' sh | sort)
if [ -n "$unformatted" ]; then
  echo "These files are not formatted (run: bash scripts/format.sh FILE...):"
  echo "$unformatted" | sed 's/^/  /'
  exit 1
fi
echo "format: $(printf '%s\n' "${files[@]}" | wc -l) files formatted as .clang-format says"

#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over engine/, src/, server/ and shell/ against the
# compile database of a configured build folder, in parallel, and fails on any finding.
#   bash scripts/lint.sh                     every source file of those folders
#   bash scripts/lint.sh FILE.cpp...         only those files (headers are checked through the
#                                            .cpp files that include them)
#   bash scripts/lint.sh -p build-asan ...   another build folder (default: build, or
#                                            MOONPINE_LINT_BUILD)
# The build folder must have been configured (bash scripts/build.sh dev, or cmake --preset dev);
# files generated during the build are not needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${MOONPINE_LINT_BUILD:-build}
if [ "${1:-}" = "-p" ]; then
  build=$2
  shift 2
fi
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "lint.sh: no $db; configure first (cmake --preset dev)"; exit 2; }
command -v clang-tidy > /dev/null || { echo "lint.sh: clang-tidy is not installed (bash scripts/deps.sh)"; exit 2; }

# The translation units to check: every entry of the database under the linted folders, or the
# files named on the command line.
mapfile -t units < <(python3 - "$db" "$root" "$@" << 'PY'
import json, os, sys
db, root, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
folders = tuple(os.path.join(root, f) + os.sep for f in ("engine", "src", "server", "shell"))
files = sorted({os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(db))})
if wanted:
    want = {os.path.abspath(w) for w in wanted}
    missing = [w for w in want if w not in files and not w.endswith((".h", ".hpp"))]
    for w in sorted(missing):
        print(f"lint.sh: {os.path.relpath(w, root)} is not in the compile database", file=sys.stderr)
    files = [f for f in files if f in want]
else:
    files = [f for f in files if f.startswith(folders)]
print("\n".join(files))
PY
)
[ ${#units[@]} -gt 0 ] && [ -n "${units[0]}" ] || { echo "lint.sh: nothing to check"; exit 0; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# GCC-only warning options of a GCC build folder are unknown to clang: not a finding.
status=0
printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "$(nproc)" \
  clang-tidy --quiet -p "$build" --header-filter="^$root/(engine|src|server|shell|build[^/]*/include)/" \
  --extra-arg=-Wno-unknown-warning-option > "$out" 2>/dev/null || status=$?

# A header's findings are reported once per file that includes it: show each once.
findings=$(grep -E '^/.*: (warning|error): ' "$out" | sort -u || true)
if [ -n "$findings" ] || [ $status -ne 0 ]; then
  # Show every finding with its context lines, one copy per place.
  awk '/^\/.*: (warning|error): /{key=$0; keep=!(key in seen); seen[key]=1} keep' "$out"
  count=$(printf '%s\n' "$findings" | grep -c . || true)
  echo "lint: $count finding(s) in ${#units[@]} file(s) checked"
  exit 1
fi
echo "lint: ${#units[@]} files checked, no findings"

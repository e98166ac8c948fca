#!/usr/bin/env bash
# Configures a build folder from scratch with a preset of CMakePresets.json and builds everything:
#   bash scripts/build.sh PRESET [cmake options...]     (PRESET: dev, asan-clang or release)
# The configure output goes to PRESET.configure.log and is shown only when configuring fails.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1; shift
cmake --fresh --preset "$preset" "$@" > "$preset.configure.log" 2>&1 || { cat "$preset.configure.log"; exit 1; }
cmake --build --preset "$preset" -j "$(nproc)"

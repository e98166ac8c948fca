#!/usr/bin/env bash
# Configures a build folder from scratch and builds everything: scripts/build.sh DIR [cmake options...]
set -euo pipefail
dir=$1; shift
cmake --fresh -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)"

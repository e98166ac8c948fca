#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs the client: in a window when a
# display is present ($DISPLAY or $WAYLAND_DISPLAY), headless otherwise. Arguments go to
# the program (for example --scene cards, --script FILE; see moonpine --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOONPINE_BENCH=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/bin/moonpine "$@"
fi
echo "No display: running headless (Ctrl-C ends it)."
exec ./build/bin/moonpine --headless "$@"

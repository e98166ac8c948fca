#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs the client: in a window when a
# display is present ($DISPLAY or $WAYLAND_DISPLAY), headless otherwise. Arguments go to
# the program (for example --scene cards, --script FILE; see moonpine --help).
#
# With no server host configured (no MOONPINE_CONFIG, no "server.host" in ./moonpine.conf)
# the local development server is started on loopback for the run and stopped after it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release

if [ -z "${MOONPINE_CONFIG:-}" ] && ! grep -qsE '^[[:space:]]*server\.host[[:space:]]*=' moonpine.conf \
   && [ -x ./build/bin/moonpine-server ]; then
  ./build/bin/moonpine-server --db build/moonpine-server.db > build/moonpine-server.log 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  echo "Local development server on 127.0.0.1 (log: build/moonpine-server.log)."
  # The server prints the demo account it made on its first start; show it to the player.
  for _ in $(seq 30); do
    grep -m1 '^demo account:' build/moonpine-server.log 2>/dev/null && break
    sleep 0.1
  done
fi

mode=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running headless (Ctrl-C ends it)."
  mode=(--headless)
fi
./build/bin/moonpine "${mode[@]}" "$@"

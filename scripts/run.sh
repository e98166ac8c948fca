#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOONPINE_BENCH=OFF
exec ./build/bin/moonpine-demo "$@"

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop program need,
# only those that are missing. Uses sudo when not root.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  clang clang-format clang-tidy libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-nanum fonts-nanum-extra
  libvorbis-dev
  libcurl4-openssl-dev rapidjson-dev libsqlite3-dev libsodium-dev libjpeg-dev
  xvfb xauth
  openjdk-17-jdk-headless
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

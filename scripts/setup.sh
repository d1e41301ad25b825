#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (chromium opens
# the run report in the browser test). The window build's packages (SDL2, GL ES and EGL with
# Mesa's software rasteriser, the UI font) are enough for its offscreen tests on a machine with
# no display and no GPU.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev libsqlite3-dev
  libpugixml-dev nlohmann-json3-dev libcpp-httplib-dev libcli11-dev libstb-dev zlib1g-dev libtinygltf-dev
  ccache python3
  libbullet-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

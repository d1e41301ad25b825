#!/usr/bin/env bash
# Cross-builds the tree for 64-bit ARM (the phones' processor) and runs the suite under
# qemu-user. Installs what it needs: the cross compiler, the emulator and the :arm64
# development packages beside the native ones (multiarch).
#   bash scripts/test-arm64.sh          JOBS=n sets the parallelism
# The reference-frame tests are left out unless FRAMES=1: under emulation each takes about
# four minutes and sixteen CPU-minutes (the software rasteriser's threads, emulated); they pass
# there byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

libs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev libsqlite3-dev
  libpugixml-dev libcpp-httplib-dev libstb-dev libbullet-dev libtinygltf-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
)
packages=(crossbuild-essential-arm64 qemu-user)
for l in "${libs[@]}"; do packages+=("$l:arm64"); done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests that start the built tools as child processes need the kernel to hand ARM programs to
# the emulator (binfmt_misc); CTest itself puts the emulator in front of the test binaries.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  [ -e "$binfmt/register" ] || "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
  if [ -w "$binfmt/register" ] || [ ${#sudo_cmd[@]} -ne 0 ]; then
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf ':qemu-aarch64:M::%s:%s:/usr/bin/qemu-aarch64:F' "$magic" "$mask" |
      "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null 2>&1 || true
  fi
fi
if [ -e "$binfmt/qemu-aarch64" ]; then
  echo "test-arm64: ARM programs run through binfmt_misc and qemu-aarch64"
else
  echo "test-arm64: no binfmt_misc here: tests that start the built tools will fail" >&2
fi

cmake --preset arm64
cmake --build --preset arm64 -j "$jobs"
exclude=(-E '^Frames\.')
[ "${FRAMES:-}" = 1 ] && exclude=()
ctest --preset arm64 -j "$jobs" --timeout 1200 "${exclude[@]}"

#!/bin/sh
# Installs the Debian packages that the build, the demo and the tests need
# (only those missing), then configures and builds everything into build/.
# clang and its runtime (libclang-rt-dev, the one matching Debian's clang)
# build the fuzz targets; without that runtime CMake says so and leaves them out.
set -e
cd "$(dirname "$0")/.."

PACKAGES="cmake g++ make pkg-config clang libclang-rt-dev python3
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libjpeg-dev libsndfile1-dev libfftw3-dev zlib1g-dev libpng-dev ffmpeg
  libgtest-dev libbenchmark-dev libdeflate-dev gzip zstd xz-utils
  xvfb xauth xdotool libfreetype-dev fonts-dejavu-core"

missing=""
for package in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

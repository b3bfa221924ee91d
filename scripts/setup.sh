#!/bin/sh
# Installs the Debian packages that the build, the demo and the tests need
# (only those missing), then configures and builds everything into build/.
#   setup.sh                 every package, then the whole build (test.sh)
#   setup.sh --demo-packages only what building and playing the demo needs,
#                            and nothing built (run-demo.sh builds its own)
#   setup.sh --web-packages  that and emscripten, for the web build
#                            (run-web.sh builds it)
set -e
cd "$(dirname "$0")/.."

# The build (CMake also configures q2capture, hence libpng), the demo's
# libraries and GL driver, q2content's font, and stb's headers (libstb-dev:
# the web build's JPEG and Ogg Vorbis decoders, which the native build
# compiles too, unused by its program, so that the tests compare them).
# libassimp-dev: the Open Asset Import Library that q2scene imports models
# through (without it the build leaves q2scene out).
RUN_PACKAGES="cmake ninja-build g++ pkg-config
  libsdl2-dev libx11-dev libgl1-mesa-dev libgl1-mesa-dri
  libjpeg-dev libsndfile1-dev libfftw3-dev libpng-dev libfreetype-dev fonts-dejavu-core
  libstb-dev libassimp-dev"

# The tests: make, GoogleTest and Google Benchmark, the compressors the
# archive benchmark compares with, ffmpeg for captures, Xvfb, xdotool and xwd
# (x11-apps, screen grabs) for the windows, python3 for the layering check,
# and clang with its runtime (libclang-rt-dev, the one matching Debian's
# clang) for the fuzz targets and the sanitizer build, which lld links;
# without that runtime CMake says so and leaves the fuzz targets out. GLU is
# the tests' alone: the drawing layer's test holds its perspective and
# look-at against GLU's, and draws its reference frames through OpenGL 1.1.
# assimp-testmodels: real models made by other tools, which q2scene's tests
# import from where the package puts them (/usr/share/assimp/models).
# ccache: the compile cache that every build folder and clone on the machine
# shares (scripts/configure.sh), so the suite's builds compile only what
# changed since the machine last built the project.
TEST_PACKAGES="make clang libclang-rt-dev lld python3 zlib1g-dev ffmpeg libglu1-mesa-dev assimp-testmodels ccache
  libgtest-dev libbenchmark-dev libdeflate-dev gzip zstd xz-utils
  xvfb xauth xdotool x11-apps x11-utils"

# The web build (emscripten; its optimiser runs on node) and its tests
# (Chromium, driven from node by puppeteer-core, installed below with npm).
WEB_PACKAGES="emscripten nodejs chromium"

PACKAGES="$RUN_PACKAGES $TEST_PACKAGES $WEB_PACKAGES"
[ "$1" = "--demo-packages" ] && PACKAGES="$RUN_PACKAGES"
[ "$1" = "--web-packages" ] && PACKAGES="$RUN_PACKAGES emscripten nodejs"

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
[ "$1" = "--demo-packages" ] || [ "$1" = "--web-packages" ] && exit 0

# puppeteer-core for the browser tests, at the version tests/web's lock
# file pins; again only when the lock file changed. Packages already in
# npm's cache are taken from it without asking the registry again (the
# lock file's hashes are still checked): a fresh clone's install takes
# 18 s instead of 29.
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
fi

scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

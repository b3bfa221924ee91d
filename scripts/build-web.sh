#!/bin/sh
# Builds the web version of the demo into build-web/site/: the page
# (web/index.html, page.js, page.css), the program compiled by emscripten
# (quillotrope2.js, quillotrope2.wasm) and the default content as it is
# released (okra_rulez.rar, music.ogg). The content comes from the native
# q2content: the one in $Q2_NATIVE_BUILD/bin when that is set (the test
# suite passes its build/), else one built into build-demo/ as
# run-demo.sh builds it.
set -e
cd "$(dirname "$0")/.."
# Debian's emcc runs its JavaScript optimiser with node, which looks for
# its modules (acorn) only where this says.
export NODE_PATH=/usr/share/nodejs

native="${Q2_NATIVE_BUILD:-build-demo}"
if [ ! -x "$native/bin/q2content" ]; then
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build "$native" -j"$(nproc)" --target q2content
fi

if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build build-web -j"$(nproc)"

site=build-web/site
rm -rf "$site" build-web/content
mkdir -p "$site"
cp web/index.html web/page.js web/page.css build-web/bin/quillotrope2.js build-web/bin/quillotrope2.wasm "$site/"
"$native/bin/q2content" --script content/script.txt build-web/content > /dev/null
cp build-web/content/okra_rulez.rar build-web/content/music.ogg "$site/"
echo "The web build is in $site/"

#!/bin/sh
# Builds the web version of the demo into build-web/site/: the page
# (web/index.html, page.js, page.css), the program compiled by emscripten
# (quillotrope2.js, quillotrope2.wasm), all but index.html named by their
# content, and the default content as it is released (okra_rulez.rar,
# music.ogg). The site is plain files: any static host serves it, at any
# path. The content comes from the native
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

# Archives go straight to emscripten's llvm-ar (emar only starts Python to
# call it). Where ccache is installed, it goes before em++ as it goes before
# the native compilers (scripts/cached-compile.sh): a hit then starts no
# Python either. The cache tells compilers apart by emscripten's and its
# clang's versions: em++ itself is a small script that an update of clang
# alone leaves as it was.
llvm="$(em-config LLVM_ROOT)"
if [ ! -f build-web/CMakeCache.txt ]; then
  launcher=""
  if command -v ccache > /dev/null; then
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=$PWD/scripts/cached-compile.sh -DCMAKE_CXX_COMPILER_LAUNCHER=$PWD/scripts/cached-compile.sh"
  fi
  # shellcheck disable=SC2086
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_AR="$llvm/llvm-ar" -DCMAKE_RANLIB="$llvm/llvm-ranlib" $launcher
fi
CCACHE_COMPILERCHECK="string:$(em++ --version | head -1) / $("$llvm/clang" --version | head -1)" \
  cmake --build build-web -j"$(nproc)"

site=build-web/site
rm -rf "$site" build-web/content
mkdir -p "$site"
# The page's own files and the program are named by their content
# (NAME.HASH.EXT, written into index.html), so that a browser never pairs a
# cached half of one build with the other half of the next. index.html and
# the data files keep their names; the page asks for them afresh each time.
hashed() {
  name="$2.$(sha256sum "$1" | cut -c1-12).$3"
  cp "$1" "$site/$name"
  echo "$name"
}
program=$(hashed build-web/bin/quillotrope2.js quillotrope2 js)
wasm=$(hashed build-web/bin/quillotrope2.wasm quillotrope2 wasm)
script=$(hashed web/page.js page js)
style=$(hashed web/page.css page css)
sed -e "s|src=\"page.js\"|src=\"$script\"|" -e "s|href=\"page.css\"|href=\"$style\"|" \
    -e "s|data-program=\"quillotrope2.js\"|data-program=\"$program\"|" \
    -e "s|data-wasm=\"quillotrope2.wasm\"|data-wasm=\"$wasm\"|" web/index.html > "$site/index.html"
for name in "$program" "$wasm" "$script" "$style"; do
  grep -q "\"$name\"" "$site/index.html" || { echo "build-web.sh: index.html does not name $name" >&2; exit 1; }
done
"$native/bin/q2content" --script content/script.txt build-web/content > /dev/null
cp build-web/content/okra_rulez.rar build-web/content/music.ogg "$site/"
echo "The web build is in $site/"

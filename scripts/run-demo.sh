#!/bin/sh
# Installs what building and playing the demo needs (nothing of the test
# suite), builds only the demo and q2content into build-demo/ (no tests
# configured), generates the default content into build-demo/demo and plays
# it. Arguments are passed on (a start time in ms).
# The demo is laid out as it is released: the data packed into
# okra_rulez.rar, the music track music.ogg beside it, no data/ folder.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh --demo-packages
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-demo -j"$(nproc)" --target quillotrope2 q2content
rm -rf build-demo/demo
build-demo/bin/q2content --script content/script.txt build-demo/demo
cd build-demo/demo
exec ../bin/quillotrope2 "$@"

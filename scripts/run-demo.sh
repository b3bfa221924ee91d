#!/bin/sh
# Sets up and builds (scripts/setup.sh), generates the default content into
# build/demo and plays it. Arguments are passed on (a start time in ms).
# The demo is laid out as it is released: the data packed into
# okra_rulez.rar, the music track music.ogg beside it, no data/ folder.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
rm -rf build/demo
build/bin/q2content --script content/script.txt build/demo
cd build/demo
exec ../bin/quillotrope2 "$@"

#!/bin/sh
# Sets up and builds (scripts/setup.sh), generates the default content into
# build/demo and plays it. Arguments are passed on (a start time in ms).
# The demo is laid out as it is released: the program's data packed into
# okra_rulez.rar, the music track beside it, no data/ folder.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
rm -rf build/demo
build/bin/q2content build/demo
cp content/script.txt build/demo/data/script.txt
build/bin/q2pack create -m5 -C build/demo/data build/demo/okra_rulez.rar .
rm -rf build/demo/data
cd build/demo
exec ../bin/quillotrope2 "$@"

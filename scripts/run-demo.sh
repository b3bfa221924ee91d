#!/bin/sh
# Sets up and builds (scripts/setup.sh), generates the default content into
# build/demo and plays it. Arguments are passed on (a start time in ms).
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
build/bin/q2content build/demo
cp content/script.txt build/demo/data/script.txt
cd build/demo
exec ../bin/quillotrope2 "$@"

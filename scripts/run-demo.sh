#!/bin/sh
# Sets up and builds (scripts/setup.sh), lays out the default content in
# build/demo and plays it. Arguments are passed on (a start time in ms).
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build/demo/data
cp content/script.txt build/demo/data/script.txt
cd build/demo
exec ../bin/quillotrope2 "$@"

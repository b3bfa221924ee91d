#!/bin/sh
# Configures a build folder: a new one with Ninja (it builds the project
# about a fifth faster than make), one that exists with the generator it
# was made with, so an older build/ keeps working.
# Where ccache is installed, a new folder compiles through it
# (scripts/cached-compile.sh): every clone and build folder on the machine
# shares its cache, so a fresh clone, the sanitizer build of a tree built
# before and a build after switching branches compile only what changed.
#   configure.sh FOLDER [CMAKE_OPTION...]
set -e
cd "$(dirname "$0")/.."
folder="$1"; shift
if [ ! -f "$folder/CMakeCache.txt" ] && command -v ccache > /dev/null; then
  launcher="$PWD/scripts/cached-compile.sh"
  set -- -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"
fi
if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja > /dev/null; then
  exec cmake -S . -B "$folder" -G Ninja "$@"
fi
exec cmake -S . -B "$folder" "$@"

#!/bin/sh
# Configures a build folder: a new one with Ninja (it builds the project
# about a fifth faster than make), one that exists with the generator it
# was made with, so an older build/ keeps working.
#   configure.sh FOLDER [CMAKE_OPTION...]
set -e
cd "$(dirname "$0")/.."
folder="$1"; shift
if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja > /dev/null; then
  exec cmake -S . -B "$folder" -G Ninja "$@"
fi
exec cmake -S . -B "$folder" "$@"

#!/bin/sh
# Sets up and builds (scripts/setup.sh), then runs the whole test suite.
# The suite always runs under its own Xvfb, never on the user's screen.
# Arguments go to ctest (e.g. -LE fuzz to leave out the fuzz targets).
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
unset DISPLAY WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"

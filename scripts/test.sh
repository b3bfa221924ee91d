#!/bin/sh
# Sets up and builds (scripts/setup.sh), then runs the whole test suite.
# Drawing tests need a display: without one the suite runs under Xvfb.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -n "$DISPLAY" ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
else
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
fi

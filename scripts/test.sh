#!/bin/sh
# Sets up and builds (scripts/setup.sh), then runs the whole test suite twice:
# in build/ (the demo as it ships, with the fuzz targets, the benchmark
# smoke runs and the fault matrix), then in build-asan/, a build with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer where any
# report fails the test (the fuzz targets are left out there: they run with
# the sanitizers in build/ already). The suite always runs under its own
# Xvfb, never on the user's screen. Arguments go to both ctest runs (e.g.
# -LE fuzz to leave out the fuzz targets, -R Pic to run a few tests).
# Q2_SANITIZE_SUITE=0 skips the second run, for a quicker look.
set -e
cd "$(dirname "$0")/.."
# Each phase's wall-clock time, summed up at the end.
phases=""
begun=$(date +%s)
phase_done() {
  now=$(date +%s)
  phases="$phases$(printf '  %-28s %4d s' "$1" $((now - begun)))
"
  begun=$now
}
scripts/setup.sh
phase_done "set-up and build (build/)"
unset DISPLAY WAYLAND_DISPLAY
status=0
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=1
phase_done "suite (build/)"

if [ "${Q2_SANITIZE_SUITE:-1}" != 0 ]; then
  echo "The suite again, under the sanitizers (build-asan/):"
  scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQ2_SANITIZE=ON
  cmake --build build-asan -j"$(nproc)"
  phase_done "sanitizer build (build-asan/)"
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE fuzz "$@" ||
    status=1
  phase_done "sanitizer suite (build-asan/)"
fi
echo "Time of each phase:"
printf '%s' "$phases"
exit $status

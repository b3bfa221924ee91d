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
# The sanitizer build (clang, with the plain build's default content) is
# made while the first suite runs, at the lowest priority: it takes only the
# processor time that the suite leaves idle, and the suite runs as it would
# alone. Its output goes to build-asan.log, shown if it fails.
set -e
cd "$(dirname "$0")/.."
# The C library's allocator asks for huge pages for its heap (where the
# kernel leaves that to the program): every page fault is dear on a virtual
# machine, and clang and the programs' loads fault a great deal. It changes
# only how memory is mapped.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
# The web build that the suite makes (the test web_build) compiles through
# ccache too, where it is installed, as the native builds do (see
# scripts/configure.sh): emscripten runs its compiler through this wrapper.
if command -v ccache > /dev/null; then
  export EM_COMPILER_WRAPPER="$PWD/scripts/cached-compile.sh"
fi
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
sanitize="${Q2_SANITIZE_SUITE:-1}"
if [ "$sanitize" != 0 ]; then
  echo "Building the sanitizer build (build-asan/) beside the suite; its output: build-asan.log"
  ( scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQ2_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQ2_DEFAULT_CONTENT_FROM="$PWD/build/default-content" &&
    nice -n 19 cmake --build build-asan -j"$(nproc)" ) > build-asan.log 2>&1 &
  asan_build=$!
fi
status=0
rm -f build/Testing/Temporary/LastTestsFailed.log build-asan/Testing/Temporary/LastTestsFailed.log
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=1
phase_done "suite (build/)"

if [ "$sanitize" != 0 ]; then
  if ! wait $asan_build; then
    tail -50 build-asan.log
    echo "The sanitizer build failed: see build-asan.log"
    exit 1
  fi
  phase_done "rest of the sanitizer build"
  echo "The suite again, under the sanitizers (build-asan/):"
  # One test more than there are processors: the real-time runs here (the
  # whole demo played, the live windows, the launcher) spend much of their
  # time waiting on the clock and the X server, and nothing is built beside
  # this suite to take up that time.
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-asan --output-on-failure -j"$(($(nproc) + 1))" -LE fuzz "$@" ||
    status=1
  phase_done "sanitizer suite (build-asan/)"
fi
echo "Time of each phase:"
printf '%s' "$phases"
# The failures again at the very end, where a log cut to its tail shows them.
for folder in build build-asan; do
  failed="$folder/Testing/Temporary/LastTestsFailed.log"
  if [ "$status" != 0 ] && [ -s "$failed" ]; then
    echo "Failed in $folder/:"
    sed 's/^[0-9]*:/  /' "$failed"
  fi
done
exit $status

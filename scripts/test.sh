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
# The first suite runs its fuzz targets first, two at a time, on their own:
# they run for a time, not a count, so they get whole processors for their
# seconds. The sanitizer build (clang, with the plain build's default
# content) is made meanwhile at the lowest priority, from what they leave
# (with the compile cache warm, that is enough), and finished before the
# rest. Then the rest of the first suite runs, and beside it the sanitizer
# suite, a little below the first suite's priority (the real-time tests
# there keep their pace): the two suites fill each other's idle time. The
# sanitizer build's output goes to build-asan.log, shown if it fails; its
# suite's to build-asan-suite.log, shown when both suites are done.
set -e
cd "$(dirname "$0")/.."
# The C library's allocator asks for huge pages for its heap (where the
# kernel leaves that to the program): every page fault is dear on a virtual
# machine, and clang and the programs' loads fault a great deal. It changes
# only how memory is mapped.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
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
suites_begun=$(date +%s)
sanitize="${Q2_SANITIZE_SUITE:-1}"
rm -f build/Testing/Temporary/LastTestsFailed.log build-asan/Testing/Temporary/LastTestsFailed.log \
  build/Testing/Temporary/LastTestsFailed-fuzz.log build-asan.status build-asan.built build-asan.fuzz-done
if [ "$sanitize" != 0 ]; then
  echo "Building the sanitizer build (build-asan/) beside the suite; its output: build-asan.log"
  (
    if ! ( scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQ2_SANITIZE=ON \
             -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
             -DQ2_DEFAULT_CONTENT_FROM="$PWD/build/default-content" &&
           nice -n 19 cmake --build build-asan -j"$(nproc)" ) > build-asan.log 2>&1; then
      echo build > build-asan.status
      exit 1
    fi
    echo "$(($(date +%s) - suites_begun))" > build-asan.built
    while [ ! -f build-asan.fuzz-done ]; do sleep 1; done
    # One test more than there are processors: the real-time runs here (the
    # whole demo played, the live windows, the launcher) spend much of their
    # time waiting on the clock and the X server.
    status=0
    nice -n 5 xvfb-run -a -s "-screen 0 1024x768x24" \
      ctest --test-dir build-asan --output-on-failure -j"$(($(nproc) + 1))" -LE fuzz "$@" \
      > build-asan-suite.log 2>&1 || status=1
    echo "$status" > build-asan.status
  ) &
  asan_suite=$!
fi
status=0
# The fuzz targets first (none where they are not built); their failures
# are kept aside, as the second run writes its own list.
ctest --test-dir build --output-on-failure -j"$(nproc)" -L fuzz "$@" || status=1
if [ -s build/Testing/Temporary/LastTestsFailed.log ]; then
  mv build/Testing/Temporary/LastTestsFailed.log build/Testing/Temporary/LastTestsFailed-fuzz.log
  cp build/Testing/Temporary/LastTest.log build/Testing/Temporary/LastTest-fuzz.log
fi
: > build-asan.fuzz-done
phase_done "fuzz targets (build/)"
# The sanitizer build takes the processors the fuzz targets leave (their
# last round is a single target); should it still be going, it gets them
# all now, so that its suite can run beside the rest of this one.
if [ "$sanitize" != 0 ]; then
  while [ ! -f build-asan.built ] && [ ! -f build-asan.status ]; do sleep 1; done
  phase_done "rest of the sanitizer build"
fi
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$(nproc)" -LE fuzz "$@" || status=1
phase_done "rest of the suite (build/)"

if [ "$sanitize" != 0 ]; then
  wait $asan_suite || true
  if [ "$(cat build-asan.status 2> /dev/null)" = build ]; then
    tail -50 build-asan.log
    echo "The sanitizer build failed: see build-asan.log"
    exit 1
  fi
  echo "The suite again, under the sanitizers (build-asan/), run beside the first once built:"
  cat build-asan-suite.log
  [ "$(cat build-asan.status 2> /dev/null)" = 0 ] || status=1
  phase_done "rest of the sanitizer suite"
fi
echo "Time of each phase:"
printf '%s' "$phases"
[ -f build-asan.built ] && echo "  (the sanitizer build was done $(cat build-asan.built) s into the suites; its suite began then, or when the fuzz targets were done)"
# The failures again at the very end, where a log cut to its tail shows them.
for failed in build/Testing/Temporary/LastTestsFailed-fuzz.log build/Testing/Temporary/LastTestsFailed.log \
              build-asan/Testing/Temporary/LastTestsFailed.log; do
  if [ "$status" != 0 ] && [ -s "$failed" ]; then
    echo "Failed in ${failed%%/*}/:"
    sed 's/^[0-9]*:/  /' "$failed"
  fi
done
# And each failed test's last lines, which say why.
for run in build/Testing/Temporary/LastTest-fuzz build/Testing/Temporary/LastTest \
           build-asan/Testing/Temporary/LastTest; do
  folder="${run%%/*}"
  failed="$(dirname "$run")/LastTestsFailed${run##*LastTest}.log"
  [ "$status" != 0 ] && [ -s "$failed" ] || continue
  awk -v folder="$folder" -v keep=25 '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /^Output:$/ { getline; inside = 1; n = 0; next }
    /^<end of output>$/ { inside = 0; next }
    inside { out[n++] = $0; next }
    /^Test Failed/ && name != "" {
      print "---- " folder "/ " name ": its last lines ----"
      for (i = (n > keep ? n - keep : 0); i < n; ++i) print out[i]
      name = ""
    }' "$run.log"
done
exit $status

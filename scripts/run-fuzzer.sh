#!/bin/sh
# Runs one libFuzzer target (built with the project into build/fuzz/, see
# tests/FuzzTargets.cmake) for a bounded time over its seed corpus.
#   run-fuzzer.sh PROGRAM SECONDS CORPUS_DIR
# The seed corpus is only read: new inputs go to PROGRAM-corpus, a crash
# lands beside the program as crash-*.
set -e
program="$1"; seconds="$2"; corpus="$3"
out="$(dirname "$program")"; name="$(basename "$program")"
mkdir -p "$out/$name-corpus"
cd "$out"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$name-corpus" "$corpus"

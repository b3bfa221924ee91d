#!/bin/sh
# Builds one libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for a bounded time over its seed corpus.
#   run-fuzzer.sh OUT_DIR NAME SECONDS CORPUS_DIR SOURCE...
# The sources are compiled together with clang++ (include root: the
# repository); the binary lands in OUT_DIR/NAME (the CMake build folder).
# The seed corpus is only read: new inputs go to OUT_DIR/NAME-corpus.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"; name="$2"; seconds="$3"; corpus="$4"; shift 4
mkdir -p "$out/$name-corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$@" -o "$out/$name"
cd "$out"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$name-corpus" "$corpus"

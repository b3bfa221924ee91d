#!/bin/sh
# Builds one libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for a bounded time over its seed corpus.
#   run-fuzzer.sh NAME SECONDS CORPUS_DIR SOURCE...
# The sources are compiled together with clang++ (include root: the
# repository); the binary lands in build/fuzz/NAME. The seed corpus is only
# read: new inputs go to a scratch corpus under build/fuzz.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"; seconds="$2"; corpus="$3"; shift 3
out="$root/build/fuzz"
mkdir -p "$out/$name-corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$@" -o "$out/$name"
cd "$out"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$name-corpus" "$corpus"

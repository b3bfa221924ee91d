#!/bin/sh
# Runs every case of a GoogleTest program in one process, its output kept in
# LOG for test_verdict.sh, which gives each case its own verdict as a ctest
# test (see q2_test in tests/CMakeLists.txt). A process pays once for what
# every case would pay again: loading the libraries, Mesa's start, the X
# connection.
#   run_test_program.sh LOG PROGRAM
# A case that ends the process (a crash, a sanitizer's report) is the one
# that ran last; the cases after it run in a new process, and so on, so a
# crash fails that case alone. This test itself fails only when the program
# fails with no case to blame: a leak reported at exit, a crash before the
# first case or after the last.
log="$1"; program="$2"
run="$log.run"
rm -f "$log" "$run"
trap 'rm -f "$run"' EXIT
ran=""
while :; do
  # Only the cases no run has started yet.
  filter=""
  [ -n "$ran" ] && filter="--gtest_filter=-$ran"
  status=0
  "$program" $filter > "$run" 2>&1 || status=$?
  cat "$run" >> "$log"
  ran=$(sed -n 's/^\[ RUN      \] //p' "$log" | paste -sd: -)
  if grep -q '^\[==========\] .* ran\.' "$run"; then
    # The run reached its end: a failed case explains a failed status.
    if [ "$status" -ne 0 ] && ! grep -q '^\[  FAILED  \] ' "$run"; then
      echo "$(basename "$program") ended with status $status, no case failing:"
      cat "$log"
      exit 1
    fi
    exit 0
  fi
  # The process ended inside a case: the last one started is blamed, and
  # the cases after it run in a new process.
  last=$(sed -n 's/^\[ RUN      \] //p' "$run" | tail -1)
  if [ -z "$last" ]; then
    echo "$(basename "$program") ended with status $status before its first case:"
    cat "$log"
    exit 1
  fi
  echo "[  ENDED   ] $last: the process ended in this case, status $status" >> "$log"
done

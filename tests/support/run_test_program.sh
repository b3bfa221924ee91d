#!/bin/sh
# Runs every case of a GoogleTest program in one process, its output kept in
# LOG for test_verdict.sh, which gives each case its own verdict as a ctest
# test (see q2_test in tests/CMakeLists.txt). A process pays once for what
# every case would pay again: loading the libraries, Mesa's start, the X
# connection.
#   run_test_program.sh LOG PROGRAM
# A case that ends the process (a crash, a sanitizer's report) is the one
# that ran last; the cases after it run in a new process, and so on, so a
# crash fails that case alone. When the program fails at its end with no
# case failing (a leak reported at exit), each case runs again alone and
# those whose process fails are blamed. This test itself fails only when
# no case can be blamed.
log="$1"; program="$2"
run="$log.run"
rm -f "$log" "$run"
trap 'rm -f "$run" "$run.alone"' EXIT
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
    if [ "$status" -eq 0 ] || grep -q '^\[  FAILED  \] ' "$run"; then exit 0; fi
    # A failure at the end (a leak found at exit): each case of this run
    # runs again alone, and those whose process fails are blamed.
    blamed=0
    for case in $(sed -n 's/^\[ RUN      \] //p' "$run"); do
      alone=0
      "$program" --gtest_filter="$case" > "$run.alone" 2>&1 || alone=$?
      if [ "$alone" -ne 0 ]; then
        cat "$run.alone" >> "$log"
        echo "[  ENDED   ] $case: run alone, its process ended with status $alone" >> "$log"
        blamed=1
      fi
    done
    rm -f "$run.alone"
    [ "$blamed" -eq 1 ] && exit 0
    echo "$(basename "$program") ended with status $status, no case failing, alone or together:"
    cat "$log"
    exit 1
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

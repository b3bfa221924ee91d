#!/bin/sh
# One case's verdict from the shared run of its program (run_test_program.sh
# wrote LOG): passes or fails as the case did there, and prints the case's
# own output when it failed. Given as the test programs' launcher (see
# q2_test in tests/CMakeLists.txt), it is called as
#   test_verdict.sh LOG PROGRAM --gtest_filter=CASE [ARG...]
# and, to list the cases, as test_verdict.sh LOG PROGRAM --gtest_list_tests,
# which runs the program itself.
log="$1"; program="$2"; shift 2
case "$1" in
  --gtest_filter=*) name="${1#--gtest_filter=}" ;;
  *) exec "$program" "$@" ;;
esac
if [ ! -f "$log" ]; then
  echo "No shared run of $(basename "$program") to read ($log): run its test $(basename "$program") first"
  exit 1
fi
# The case's lines from its last start to its last verdict (a case run
# again alone, see run_test_program.sh, has the later verdict); then the
# verdict alone.
awk -v name="$name" '
  function ours(line, tag) { return index(line, tag " " name) == 1 &&
                                    (length(line) == length(tag) + 1 + length(name) ||
                                     substr(line, length(tag) + 2 + length(name), 1) ~ /[ ,:]/) }
  { line[NR] = $0 }
  ours($0, "[ RUN      ]") { first = NR; open = 1; last = 0; verdict = "" }
  (open && (ours($0, "[       OK ]") || ours($0, "[  FAILED  ]") || ours($0, "[  SKIPPED ]"))) ||
  (first && ours($0, "[  ENDED   ]")) {
    open = 0
    last = NR
    verdict = substr($0, 2, 10)
  }
  END {
    if (!first) { print name " did not run in the shared run of its program"; exit 1 }
    for (i = first; i <= (last ? last : NR); ++i) print line[i]
    if (verdict == "       OK " || verdict == "  SKIPPED ") exit 0
    if (verdict == "") print name " did not finish in the shared run of its program"
    exit 1
  }' "$log"

#!/bin/sh
# Runs a program that opens a window, again when the X server refused its
# connection: a server busy with the suite's other windows, or resetting as
# its last client leaves, now and then turns one away. Only that refusal
# (the program's "no display" message on stderr while the server itself
# answers) is tried again, up to four times; any other outcome, and the
# refusal of a server that is not there at all, is the program's own.
# The program's stderr is passed on once it has ended.
#   retry_refused_display.sh COMMAND...
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
attempt=1
while :; do
  "$@" 2> "$errors"
  status=$?
  [ "$status" -ne 0 ] && grep -q "no display: cannot open" "$errors" && [ "$attempt" -lt 5 ] &&
    xdotool getdisplaygeometry > /dev/null 2>&1 || break
  echo "retry_refused_display: the X server refused the window; trying again" >&2
  attempt=$((attempt + 1))
  sleep 0.5
done
cat "$errors" >&2
exit "$status"

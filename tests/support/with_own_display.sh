#!/bin/sh
# Runs a command on an X server of its own (Xvfb), so that no other test's
# window can cover its windows, take its clicks and keys or show in its
# screen grabs while the suite runs tests side by side. The server picks a
# free display number itself (-displayfd), so servers started at the same
# moment never collide.
#   with_own_display.sh [-screen WxHxD] COMMAND...
set -e
screen=1024x768x24
if [ "$1" = "-screen" ]; then screen="$2"; shift 2; fi
command -v Xvfb > /dev/null || { echo "Xvfb is not installed"; exit 1; }
fifo_dir="$(mktemp -d)"
mkfifo "$fifo_dir/number"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$fifo_dir/number" 2> "$fifo_dir/server.log" &
server=$!
trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; rm -rf "$fifo_dir"' EXIT
# The server writes its display number once it accepts connections.
read -r number < "$fifo_dir/number" || { echo "Xvfb did not start:"; cat "$fifo_dir/server.log"; exit 1; }
DISPLAY=":$number" "$@"

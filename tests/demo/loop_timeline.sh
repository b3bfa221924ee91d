#!/bin/sh
# End to end: quillotrope2 --loop in a real window plays a short timeline
# again and again from 0, each pass said on stdout, until Escape; the demo
# then ends with status 0. Each pass must be a fresh run: every command is
# recognised again.
#   loop_timeline.sh BIN_DIR
set -e
bin="$1"
command -v xdotool > /dev/null || { echo "xdotool is not installed"; exit 1; }
dir="$(mktemp -d)"
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$dir"' EXIT
mkdir "$dir/data"
printf '@color 0 0 300 1 0 0 1\r\n@color 0 300 600 0 0 1 1\r\n' > "$dir/data/script.txt"
cd "$dir"
SDL_AUDIODRIVER=dummy "$bin/quillotrope2" --window --loop 200 > out.txt 2> errors.txt &
pid=$!

# Waits up to sixty seconds for the third pass: the first two played to their end.
for i in $(seq 300); do grep -q "^Loop: pass 3 from 0 ms" out.txt && break; sleep 0.2; done
grep -q "^Loop: pass 2 from 0 ms" out.txt || { echo "no second pass"; cat out.txt errors.txt; exit 1; }
grep -q "^Loop: pass 3 from 0 ms" out.txt || { echo "no third pass"; cat out.txt errors.txt; exit 1; }
# Each of the first two passes read the script anew, two commands each.
[ "$(grep -c '^Effet color' out.txt)" -ge 4 ] || { echo "a pass did not read the script"; cat out.txt; exit 1; }

wid=$(xdotool search --name "^Quillotrope 2$" 2> /dev/null | head -1)
[ -n "$wid" ] || { echo "no demo window"; exit 1; }
# Until the program ends: on a loaded server the first key may come before the focus.
for i in $(seq 50); do
  kill -0 "$pid" 2> /dev/null || break
  timeout 5 xdotool windowfocus --sync "$wid" 2> /dev/null || true
  xdotool key --window "$wid" Escape 2> /dev/null || true
  sleep 0.2
done
wait "$pid"
echo "the timeline looped until Escape"

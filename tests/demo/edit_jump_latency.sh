#!/bin/sh
# The edit-mode jump as a user meets it: quillotrope2 --edit in a real
# window on the default content packed in the archive, paused, then Right
# pressed again and again (xdotool); each jump is timed from the key sent
# to the title showing the new time, then the median and the maximum are
# printed. The title is watched by xprop -spy, which is told of each
# change, so that no polling competes with the program for the processors. A benchmark, run by hand on a display (e.g. under xvfb-run);
# tests/demo/EditSeekBenchmark.cpp measures the same inside the program.
#   edit_jump_latency.sh BIN_DIR [CONTENT_DIR] [JUMPS]
# CONTENT_DIR: a release folder (okra_rulez.rar and the music); by default
# q2content writes one into a temporary folder. JUMPS: 12 unless given.
set -e
bin="$(cd "$1" && pwd)"
content="$2"
jumps="${3:-12}"
command -v xdotool > /dev/null || { echo "xdotool is not installed"; exit 1; }
dir="$(mktemp -d)"
trap 'kill "$pid" $spy 2> /dev/null || true; rm -rf "$dir"' EXIT
spy=""
if [ -z "$content" ]; then
  script="$(dirname "$0")/../../content/script.txt"
  "$bin/q2content" --script "$script" "$dir/release" > "$dir/q2content.log"
  content="$dir/release"
fi
cd "$content"
SDL_AUDIODRIVER=dummy "$bin/quillotrope2" --edit 30000 > "$dir/out.txt" 2> "$dir/errors.txt" &
pid=$!

title() { xdotool getwindowname "$wid" 2> /dev/null || true; }
wait_title() {  # until the title matches $1, for up to a minute
  for i in $(seq 3000); do
    case "$(title)" in $1) return 0 ;; esac
    sleep 0.02
  done
  echo "title \"$(title)\" does not match \"$1\""; cat "$dir/errors.txt"; exit 1
}
for i in $(seq 250); do
  wid=$(xdotool search --name "Quillotrope 2 - edit" 2> /dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || { echo "no edit window"; cat "$dir/errors.txt"; exit 1; }
head -2 "$dir/out.txt"
wait_title "Quillotrope 2 - edit * ms"
timeout 5 xdotool windowfocus --sync "$wid" 2> /dev/null || true
xdotool key --window "$wid" p
wait_title "Quillotrope 2 - edit * ms - paused"
t=$(title | sed 's/.* edit \([0-9]*\) ms.*/\1/')

: > "$dir/times.txt"
# Every title change, with the time it came.
stdbuf -oL xprop -id "$wid" -spy _NET_WM_NAME | while read -r line; do echo "$(date +%s%N) $line"; done > "$dir/titles.txt" &
spy=$!
sleep 0.5
for n in $(seq "$jumps"); do
  t=$((t + 5000))
  start=$(date +%s%N)
  xdotool key --window "$wid" Right
  shown=""
  for i in $(seq 600); do
    shown=$(grep "edit $t ms - paused" "$dir/titles.txt" | head -1 | cut -d' ' -f1)
    [ -n "$shown" ] && break
    sleep 0.1
  done
  [ -n "$shown" ] || { echo "the title never showed $t ms"; exit 1; }
  took=$(((shown - start) / 1000000))
  echo "jump to $t ms: $took ms"
  echo "$took" >> "$dir/times.txt"
done
sort -n "$dir/times.txt" > "$dir/sorted.txt"
median=$(sed -n "$(((jumps + 1) / 2))p" "$dir/sorted.txt")
max=$(tail -1 "$dir/sorted.txt")
echo "key to title over $jumps jumps: median $median ms, max $max ms"
xdotool key --window "$wid" Escape 2> /dev/null || true
wait "$pid"

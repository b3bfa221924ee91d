#!/bin/sh
# End to end: quillotrope2 --edit --watch in a real window, driven by
# synthetic keys (xdotool). It must say how its frames reach the screen;
# the title must follow the keys (pause, jumps,
# Home; a quick burst of jumps counts every key), a changed script must be
# reloaded by itself with a line naming no effect reported, and Escape must
# end the run with status 0. Every wait is for state the window shows, with
# a bound generous enough for a machine busy with a build.
#   edit_mode_keys.sh BIN_DIR
set -e
bin="$1"
command -v xdotool > /dev/null || { echo "xdotool is not installed"; exit 1; }
dir="$(mktemp -d)"
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$dir"' EXIT
mkdir "$dir/data"
printf '@color 0 0 60000 0 0 1 1\n' > "$dir/data/script.txt"
cd "$dir"
SDL_AUDIODRIVER=dummy "$bin/quillotrope2" --edit --watch 20000 > out.txt 2> errors.txt &
pid=$!

title() { xdotool getwindowname "$wid"; }
# The title once it matches the pattern, waiting up to a minute.
expect_title() {
  for i in $(seq 300); do
    case "$(title)" in $1) return 0 ;; esac
    sleep 0.2
  done
  echo "title \"$(title)\" does not match \"$1\""; cat errors.txt; exit 1
}
for i in $(seq 50); do
  wid=$(xdotool search --name "Quillotrope 2 - edit" 2> /dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || { echo "no edit window"; cat errors.txt; exit 1; }

expect_title "Quillotrope 2 - edit 2[0-9][0-9][0-9][0-9] ms"
# How the frames reach the screen, said as the demo says it.
grep -q "^Presentation: in a window, scaled with the aspect kept, vsync " out.txt ||
  { echo "no presentation line:"; cat out.txt; exit 1; }
timeout 5 xdotool windowfocus --sync "$wid" 2> /dev/null || true
xdotool key --window "$wid" p
expect_title "Quillotrope 2 - edit * ms - paused"
paused="$(title)"
sleep 0.5
[ "$(title)" = "$paused" ] || { echo "the time moved while paused"; exit 1; }
t=$(echo "$paused" | sed 's/.* edit \([0-9]*\) ms.*/\1/')
xdotool key --window "$wid" Right
expect_title "Quillotrope 2 - edit $((t + 5000)) ms - paused"
xdotool key --window "$wid" shift+Left
expect_title "Quillotrope 2 - edit $((t + 4000)) ms - paused"
# Three quick presses: keys that come while a jump loads are not lost.
xdotool key --window "$wid" --delay 20 Right Right Right
expect_title "Quillotrope 2 - edit $((t + 19000)) ms - paused"
xdotool key --window "$wid" Home
expect_title "Quillotrope 2 - edit 0 ms - paused"
xdotool key --window "$wid" p
expect_title "Quillotrope 2 - edit [1-9]* ms"

printf '@color 0 0 60000 0 1 0 1\n@colour 0 0 60000 1 0 0 1\n' > data/script.txt
for i in $(seq 50); do grep -q "reloading" errors.txt && break; sleep 0.2; done
grep -q "reloading" errors.txt || { echo "the changed script was not reloaded"; cat errors.txt; exit 1; }
for i in $(seq 25); do grep -q 'no effect is called "colour"' errors.txt && break; sleep 0.2; done
grep -q 'line 2: no effect is called "colour"' errors.txt || { echo "the broken line was not reported"; cat errors.txt; exit 1; }

# The window closes on the key press, so sending the release may fail.
xdotool key --window "$wid" Escape 2> /dev/null || true
wait "$pid"
echo "edit mode followed the keys and the watched script"

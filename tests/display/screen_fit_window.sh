#!/bin/sh
# The picture fills any screen with its 4:3 aspect kept. On a 1920 x 1080
# screen of its own (an Xvfb started here) the demo plays fullscreen and the
# screen, grabbed with xwd, shows the picture over the centred 1440 x 1080
# area with black bars left and right; then in a window that is resized to
# 1000 x 500, the picture follows to its new place (667 x 500 from x = 166).
# --mode-switch on this screen, which has no 640 x 480 mode, stays in a window
# and says so on the presentation line. On this software renderer the
# render scale stays 1 though the screen calls for 2, and the line says why.
# The timeline starts at 31 s, where the picture is dim but nowhere black
# at its edges, while the bars around it are pure black. Each check waits
# for the screen to show the state (a grab every few tenths of a second,
# read with od), up to a deadline far beyond any real run; film grain that
# blackens a probed pixel for a moment only delays it.
#   screen_fit_window.sh BIN_DIR CONTENT_DIR
set -e
if [ -z "$Q2_FIT_SCREEN" ]; then
  Q2_FIT_SCREEN=1 exec sh "$(dirname "$0")/../support/with_own_display.sh" -screen 1920x1080x24 sh "$0" "$@"
fi
bin="$1"; content="$2"
. "$(dirname "$0")/../support/xwd_pixels.sh"
dir="$(mktemp -d)"
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2> /dev/null || true; rm -rf "$dir"' EXIT
cp -r "$content/release" "$dir/demo"
cd "$dir/demo"
export SDL_AUDIODRIVER=dummy

# Waits until the grabbed screen shows the picture (any colour but black)
# at every SHOWN point and black at every BLACK point ("x,y x,y ..."), else
# fails after the deadline.
wait_for_screen() {
  what="$1"; shown="$2"; black="$3"
  deadline=$(($(date +%s) + 240))
  grabs=0
  while :; do
    grabs=$((grabs + 1))
    wrong=""
    if xwd_grab "$dir/screen.xwd" -root; then
      for point in $shown; do
        set -- $(xwd_pixel "$dir/screen.xwd" "${point%,*}" "${point#*,}")
        [ "$1$2$3" != 000 ] || wrong="$wrong $point black;"
      done
      for point in $black; do
        set -- $(xwd_pixel "$dir/screen.xwd" "${point%,*}" "${point#*,}")
        [ "$1$2$3" = 000 ] || wrong="$wrong $point not black ($*);"
      done
    else
      wrong="no grab"
    fi
    if [ -z "$wrong" ]; then echo "screen shows $what (grab $grabs)"; return 0; fi
    if [ "$(date +%s)" -gt "$deadline" ]; then echo "FAIL: the screen never showed $what:$wrong"; exit 1; fi
    sleep 0.3
  done
}

# Waits for a line on the demo's standard output.
wait_for_line() {
  for _ in $(seq 2400); do
    grep -q "$1" "$dir/out.txt" && return 0
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  echo "FAIL: no line \"$1\""; cat "$dir/out.txt"; exit 1
}

# Fullscreen: the picture over x = 240..1679 and the whole height.
"$bin/quillotrope2" --no-launcher 31000 > "$dir/out.txt" 2>&1 &
pid=$!
wait_for_line "^Presentation: fullscreen in the desktop's mode, scaled with the aspect kept, vsync "
wait_for_screen "the picture centred over 1440 x 1080 between black bars" \
  "240,0 240,540 240,1079 960,0 960,1079 1679,0 1679,540 1679,1079" \
  "0,0 0,540 239,0 239,540 239,1079 1680,0 1680,540 1680,1079 1919,540 1919,1079"
kill "$pid"; wait "$pid" 2> /dev/null || true; pid=""

# The old exact switch, asked for, finds no 640 x 480 mode on this screen
# and says so; vsync is off as asked.
"$bin/quillotrope2" --no-launcher --mode-switch --no-vsync 31000 > "$dir/out.txt" 2>&1 &
pid=$!
wait_for_line "^Presentation: no 640 x 480 mode, in a window, scaled with the aspect kept, vsync off, scale 1 (software rasterizer [a-z]*), OpenGL ES 3\.[0-9]* "
grep -q "^Display fullscreen, 32 bits$" "$dir/out.txt" || { echo "FAIL: the display line changed"; exit 1; }
kill "$pid"; wait "$pid" 2> /dev/null || true; pid=""

# A window resized: 1000 x 500 at the top left gives the picture x = 166..832.
"$bin/quillotrope2" --window 31000 > "$dir/out.txt" 2>&1 &
pid=$!
wait_for_line "^Presentation: in a window, scaled with the aspect kept, vsync "
wait_for_screen "the picture in the 640 x 480 window" "0,0 639,0 0,479 639,479" "640,0 0,480 700,240"
window=$(xdotool search --name "^Quillotrope 2$" | head -n 1)
xdotool windowsize "$window" 1000 500
wait_for_screen "the picture following the window to 1000 x 500" \
  "166,0 166,499 500,250 832,0 832,499" "165,0 165,499 833,0 833,499 999,250"
echo "the picture fits the screen and follows the window"

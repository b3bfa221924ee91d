#!/bin/sh
# The launcher in a real window, driven by synthetic input (xdotool): Start
# opens the display with the ticked choices, Cancel and Escape end the
# program with status 0 and no display, the web button opens the makers'
# page (a stand-in xdg-open records it) and no display either.
#   launcher_window.sh BIN_DIR
set -e
bin="$1"
[ -n "$DISPLAY" ] || { echo "no DISPLAY: run under Xvfb"; exit 1; }
command -v xdotool > /dev/null || { echo "xdotool is missing (scripts/setup.sh installs it)"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$bin/make_launcher_skin" "$dir/demo" 480 300

# A stand-in browser opener that notes what it was asked to open.
mkdir "$dir/path"
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\n' "$dir" > "$dir/path/xdg-open"
chmod +x "$dir/path/xdg-open"

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$dir/out.txt"; echo "--- stderr"; cat "$dir/err.txt"; exit 1; }

# run_launcher NAME STEP...: starts the demo, waits for the launcher window,
# runs each step as an xdotool command (WINDOW stands for the launcher's
# window) and leaves the exit status in $status. A step that begins with
# "until-exit " is repeated every half second, up to ten times, until the
# program ends: on a loaded X server a key sent right after the focus
# change can arrive before the window takes the focus.
run_launcher() {
  name="$1"; shift
  for attempt in 1 2 3 4 5; do
    xdotool mousemove 0 0
    (cd "$dir/demo" && exec env SDL_AUDIODRIVER=dummy PATH="$dir/path:$PATH" Q2_MAKERS_URL="https://example.org/makers" \
       timeout 30 "$bin/quillotrope2" > "$dir/out.txt" 2> "$dir/err.txt") &
    pid=$!
    # Polled, and only a window of the backdrop's size counts: windows come
    # and go while the demo starts (and a search fails when one goes while
    # it looks), and the display window has the same name.
    window=""
    for wait in $(seq 100); do
      for candidate in $(xdotool search --onlyvisible --name '^Quillotrope 2$' 2> /dev/null); do
        geometry=$(xdotool getwindowgeometry "$candidate" 2> /dev/null) || continue
        echo "$geometry" | grep -q "Geometry: 480x300" && window=$candidate && break
      done
      [ -n "$window" ] && break
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.2
    done
    if [ -n "$window" ]; then
      for step in "$@"; do
        repeats=1
        case "$step" in until-exit\ *) step="${step#until-exit }"; repeats=10 ;; esac
        while [ "$repeats" -gt 0 ] && kill -0 "$pid" 2> /dev/null; do
          # shellcheck disable=SC2046
          xdotool $(echo "$step" | sed "s/WINDOW/$window/")
          repeats=$((repeats - 1))
          if [ "$repeats" -gt 0 ]; then sleep 0.5; else sleep 0.1; fi
        done
      done
    fi
    status=0
    wait "$pid" || status=$?
    # A loaded X server now and then refuses a connection: try again.
    if grep -q "no display\|launcher: not shown" "$dir/err.txt" && [ "$attempt" -lt 5 ]; then sleep 2; continue; fi
    [ -n "$window" ] || fail "$name: no launcher window"
    echo "$name: status $status"
    return
  done
}

# Window positions of the controls (check boxes 20 × 20, buttons 70 × 26).
box1="mousemove --window WINDOW 370 110"
box2="mousemove --window WINDOW 392 160"
start="mousemove --window WINDOW 130 260"
cancel="mousemove --window WINDOW 400 210"
web="mousemove --window WINDOW 405 275"

expect_display() {
  grep -qx "$2" "$dir/out.txt" || fail "$1: expected '$2'"
  grep -qx "Effet color" "$dir/out.txt" || fail "$1: the timeline was not read"
  [ "$status" -eq 0 ] || fail "$1: status $status"
}

expect_no_display() {
  [ "$status" -eq 0 ] || fail "$1: status $status"
  if grep -q "^Display\|^Effet" "$dir/out.txt"; then fail "$1: the display opened"; fi
}

click="click 1"
run_launcher "start with both boxes unticked" "$box1" "$click" "$box2" "$click" "$start" "$click"
expect_display "start unticked" "Display in a window, 16 bits"
echo "$geometry" | grep -q "Position: 272,234" || fail "launcher not centred: $geometry"

run_launcher "start as it comes" "$start" "$click"
expect_display "start" "Display fullscreen, 32 bits"

run_launcher "cancel" "$box1" "$click" "$cancel" "$click"
expect_no_display "cancel"

# Keys go to the focused window: without a window manager nobody else
# gives it the focus.
run_launcher "escape" "$box2" "until-exit windowfocus --sync WINDOW key Escape"
expect_no_display "escape"

rm -f "$dir/opened.txt"
run_launcher "web button" "$web" "$click"
expect_no_display "web button"
[ "$(cat "$dir/opened.txt" 2>/dev/null)" = "https://example.org/makers" ] || fail "the makers' page was not opened"
echo "the launcher drives the demo"

#!/bin/sh
# The launcher in a real window, driven by synthetic input (xdotool): Start
# opens the display with the ticked choices, Cancel and Escape end the
# program with status 0 and no display, the web button opens the makers'
# page (a stand-in xdg-open records it) and no display either. From the
# keyboard: no focus ring shows before the first key, Tab and the arrows
# move one over the controls, Space ticks and unticks, Enter starts.
#   launcher_window.sh BIN_DIR
set -e
bin="$1"
[ -n "$DISPLAY" ] || { echo "no DISPLAY: run under Xvfb"; exit 1; }
command -v xdotool > /dev/null || { echo "xdotool is missing (scripts/setup.sh installs it)"; exit 1; }
command -v xwd > /dev/null || { echo "xwd is missing (scripts/setup.sh installs x11-apps)"; exit 1; }
. "$(dirname "$0")/../support/xwd_pixels.sh"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$bin/make_launcher_skin" "$dir/demo" 480 300

# A stand-in browser opener that notes what it was asked to open.
mkdir "$dir/path"
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\n' "$dir" > "$dir/path/xdg-open"
chmod +x "$dir/path/xdg-open"

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$dir/out.txt"; echo "--- stderr"; cat "$dir/err.txt"; exit 1; }

# The state a check box shows, read from the launcher window's pixels
# (xwd) at X Y: "ticked" or "empty", then "hover" or "plain". The test skin draws
# a dark cross through a ticked box's centre, and a hovered box bluish.
box_state() {
  bx=$1; by=$2
  xwd_grab "$dir/window.xwd" -id "$window" || { echo "gone gone"; return; }
  pixel() { xwd_pixel "$dir/window.xwd" "$1" "$2"; }
  # Several points of the cross, so that a passing sparkle cannot mislead.
  dark=0
  for d in 8 9 10 11 12; do
    set -- $(pixel $((bx + d)) $((by + d)))
    [ "$2" -lt 128 ] && dark=$((dark + 1))
  done
  set -- $(pixel $((bx + 5)) $((by + 10)))
  ticked=empty; [ "$dark" -ge 3 ] && ticked=ticked
  hover=plain; [ $(($3 - $2)) -gt 30 ] && hover=hover
  echo "$ticked $hover"
}

# wait_for SECONDS COMMAND...: true once the command succeeds, polling.
wait_for() {
  limit=$(($1 * 5)); shift
  while [ "$limit" -gt 0 ]; do
    "$@" && return 0
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.2; limit=$((limit - 1))
  done
  return 1
}
shows() { case "$(box_state "$1" "$2")" in $3) return 0 ;; esac; return 1; }
ticked_is_not() { [ "$(box_state "$1" "$2" | cut -d' ' -f1)" != "$3" ]; }

# toggle X Y: ticks or unticks the check box whose top left is at (X, Y)
# in the window, and waits until the window shows it so. The pointer is
# moved onto the box until it shows its hover picture (repeating a move is
# harmless); the click is repeated only when the box still shows its old
# state long after it, so a click that took is never repeated.
toggle() {
  for move in 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" $(($1 + 4)) $(($2 + 3))
    wait_for 10 shows "$1" "$2" "* hover" && break
  done
  shows "$1" "$2" "* hover" || fail "$name: the box at $1,$2 shows no hover: $(box_state "$1" "$2")"
  before=$(box_state "$1" "$2" | cut -d' ' -f1)
  for click in 1 2 3; do
    xdotool click 1
    wait_for 20 ticked_is_not "$1" "$2" "$before" && return 0
  done
  fail "$name: the box at $1,$2 did not change from $before"
}

# press X Y: clicks the button whose top left is at (X, Y) until the program
# ends (a button ends the launcher, so a repeated click finds it gone).
press() {
  for i in $(seq 15); do
    kill -0 "$pid" 2> /dev/null || return 0
    xdotool mousemove --window "$window" $(($1 + 7)) $(($2 + 6)) 2> /dev/null && xdotool click 1
    wait_for 4 false || true  # until the program ends, or four seconds
  done
}

# escape: Escape to the launcher until the program ends. Keys go to the
# focused window: without a window manager nobody else gives it the focus.
escape() {
  for i in $(seq 30); do
    kill -0 "$pid" 2> /dev/null || return 0
    timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null || true
    xdotool key --window "$window" Escape 2> /dev/null || true
    sleep 0.5
  done
}

# key NAME: presses the key once in the launcher window, given the focus
# first (as for escape). Each press moves or presses something, so it is
# never repeated: the steps after it wait for what it shows.
key() {
  timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key --window "$window" "$1" 2> /dev/null || fail "$name: xdotool could not press $1"
}

# ring_around X Y W H: how many of four sides of the picture at (X, Y) of
# W × H show the focus ring: a white line three pixels out, a black one
# four pixels out. The test skin's backdrop is neither white nor black.
ring_around() {
  xwd_grab "$dir/window.xwd" -id "$window" || { echo 0; return; }
  sides=0
  for side in "$(($1 + $3 / 2)) $(($2 - 3)) 0 -1" "$(($1 + $3 / 2)) $(($2 + $4 + 2)) 0 1" \
              "$(($1 - 3)) $(($2 + $4 / 2)) -1 0" "$(($1 + $3 + 2)) $(($2 + $4 / 2)) 1 0"; do
    set -- $side
    inner=$(xwd_pixel "$dir/window.xwd" "$1" "$2")
    outer=$(xwd_pixel "$dir/window.xwd" $(($1 + $3)) $(($2 + $4)))
    [ "$inner" = "255 255 255" ] && [ "$outer" = "0 0 0" ] && sides=$((sides + 1))
  done
  echo "$sides"
}
# control NAME: the top left and size of a control's picture in the test skin.
control() {
  case "$1" in
    start) echo 123 254 70 26 ;; cancel) echo 395 203 70 26 ;; web) echo 398 268 70 26 ;;
    box1) echo 366 107 20 20 ;; box2) echo 388 156 20 20 ;;
  esac
}
has_ring() { [ "$(ring_around $(control "$1"))" -ge 3 ]; }
no_ring() { [ "$(ring_around $(control "$1"))" -eq 0 ]; }
# ring_moves_to NAME: waits until the ring shows around the control, and
# only there.
ring_moves_to() {
  wait_for 30 has_ring "$1" || fail "$name: no focus ring around $1"
  for other in start cancel web box1 box2; do
    [ "$other" = "$1" ] || no_ring "$other" || fail "$name: a focus ring is left around $other"
  done
}
# no_ring_yet: before any key the launcher looks as it always did.
no_ring_yet() {
  for other in start cancel web box1 box2; do
    no_ring "$other" || fail "$name: a focus ring around $other before any key"
  done
}
# tick_is X Y STATE: waits until the box at (X, Y) shows ticked or empty.
tick_is() { wait_for 30 shows "$1" "$2" "$3 *" || fail "$name: the box at $1,$2 is not $3: $(box_state "$1" "$2")"; }
# enter_until_gone: Enter until the program ends (a lost press is pressed again;
# once the launcher has gone, the display takes Enter as nothing).
enter_until_gone() {
  for i in $(seq 15); do
    kill -0 "$pid" 2> /dev/null || return 0
    timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null || true
    xdotool key --window "$window" Return 2> /dev/null || true
    wait_for 4 false || true
  done
}

# run_launcher NAME STEP...: starts the demo, waits for the launcher window,
# runs each step (a shell command: toggle, press or escape) and leaves the
# exit status in $status.
run_launcher() {
  name="$1"; shift
  for attempt in 1 2 3 4 5; do
    xdotool mousemove 0 0
    (cd "$dir/demo" && exec env SDL_AUDIODRIVER=dummy PATH="$dir/path:$PATH" Q2_MAKERS_URL="https://example.org/makers" \
       timeout 60 "$bin/quillotrope2" > "$dir/out.txt" 2> "$dir/err.txt") &
    pid=$!
    # Polled, and only a window of the backdrop's size counts: windows come
    # and go while the demo starts (and a search fails when one goes while
    # it looks), and the display window has the same name.
    window=""
    for wait in $(seq 300); do
      for candidate in $(xdotool search --onlyvisible --name '^Quillotrope 2$' 2> /dev/null); do
        geometry=$(xdotool getwindowgeometry "$candidate" 2> /dev/null) || continue
        echo "$geometry" | grep -q "Geometry: 480x300" && window=$candidate && break
      done
      [ -n "$window" ] && break
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.2
    done
    if [ -n "$window" ]; then
      # Drawn and taking events: the box shows its first picture.
      wait_for 60 shows "$box1x" "$box1y" "ticked plain" || fail "$name: the launcher shows no ticked box"
      for step in "$@"; do eval "$step"; done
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

# Top left corners of the controls in the window (check boxes 20 × 20,
# buttons 70 × 26).
box1x=366; box1y=107
box2x=388; box2y=156
start="press 123 254"
cancel="press 395 203"
web="press 398 268"
box1="toggle $box1x $box1y"
box2="toggle $box2x $box2y"

expect_display() {
  grep -qx "$2" "$dir/out.txt" || fail "$1: expected '$2'"
  grep -qx "Effet color" "$dir/out.txt" || fail "$1: the timeline was not read"
  [ "$status" -eq 0 ] || fail "$1: status $status"
}

expect_no_display() {
  [ "$status" -eq 0 ] || fail "$1: status $status"
  if grep -q "^Display\|^Effet" "$dir/out.txt"; then fail "$1: the display opened"; fi
}

run_launcher "start with both boxes unticked" "$box1" "$box2" "$start"
expect_display "start unticked" "Display in a window, 16 bits"
echo "$geometry" | grep -q "Position: 272,234" || fail "launcher not centred: $geometry"

run_launcher "start as it comes" "$start"
expect_display "start" "Display fullscreen, 32 bits"

run_launcher "cancel" "$box1" "$cancel"
expect_no_display "cancel"

run_launcher "escape" "$box2" "escape"
expect_no_display "escape"

# The keyboard alone.
run_launcher "Enter alone" "no_ring_yet" "enter_until_gone"
expect_display "Enter alone" "Display fullscreen, 32 bits"

run_launcher "Tab, arrows and Space" "no_ring_yet" \
  "key Tab" "ring_moves_to start" "key Tab" "ring_moves_to box1" "key space" "tick_is $box1x $box1y empty" \
  "key Down" "ring_moves_to box2" "key space" "tick_is $box2x $box2y empty" \
  "key shift+Tab" "ring_moves_to box1" "key Left" "ring_moves_to start" "enter_until_gone"
expect_display "Tab, arrows and Space" "Display in a window, 16 bits"

rm -f "$dir/opened.txt"
run_launcher "web button" "$web"
expect_no_display "web button"
# SDL hands the address to xdg-open in a process of its own that may still
# be on its way when the program has ended: wait for it to arrive.
for i in $(seq 100); do [ -s "$dir/opened.txt" ] && break; sleep 0.2; done
[ "$(cat "$dir/opened.txt" 2>/dev/null)" = "https://example.org/makers" ] || fail "the makers' page was not opened"
echo "the launcher drives the demo"

#!/bin/sh
# The live window shows what q2capture draws. The default content is played
# live in a real window, from several start times, each time past moments
# that show every effect; the demo writes the window's own picture at those
# moments (--screenshot-at, read from the screen) and says each frame's
# time. q2capture then draws the same frame from the same start, and the two
# pictures are compared: loosely, since the live loop's frames fall at other
# times (effects that carry on from frame to frame differ a little), but a
# live frame must never be black, or far off, where the capture has a picture.
# PART plays a share of the runs, so that the suite can play them side by
# side: "first" (up to the scene), "second" (from origami on) or "all" (the
# default).
#   live_matches_capture.sh BIN_DIR CONTENT_DIR [PART]
set -e
bin="$1"; content="$2"; part="${3:-all}"
[ -n "$DISPLAY" ] || { echo "no DISPLAY: run under Xvfb"; exit 1; }
dir="$(mktemp -d)"
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$dir"' EXIT
cp -r "$content/release" "$dir/demo"
cd "$dir/demo"

# How far apart two pictures of 640 x 480 are, and the mean brightness of
# each (0..255). The distance is the mean absolute difference per channel
# of their 40 x 40 block averages: film grain, noise and a stripe that
# jumped elsewhere average out, a wrong or missing picture does not.
# ffmpeg's area scaler takes the block averages (16 x 12 blocks, in RGB).
blocks() {
  ffmpeg -nostdin -loglevel error -i "$1" -vf format=rgb24,scale=16:12:flags=area \
         -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1
}
compare() {
  { blocks "$1"; echo next; blocks "$2"; } | awk '
    $1 == "next" { second = 1; next }
    { for (i = 1; i <= NF; i++) if (second) capture[m++] = $i; else live[n++] = $i }
    END {
      if (n != 576 || m != 576) { print "999 0 0"; exit }
      for (i = 0; i < n; i++) {
        d = live[i] - capture[i]; distance += d < 0 ? -d : d
        a += live[i]; b += capture[i]
      }
      printf "%.1f %.1f %.1f\n", distance / n, a / n, b / n
    }'
}

# Loose bounds: the mean difference a frame may have, and the share of the
# capture's brightness the live frame must at least reach.
max_difference=24
min_brightness_share=0.6

failures=0
# Each run: a start time, then the moments to compare (ms): the title (pic,
# layer), Puke over the colour fades, the credits (death), dots, shapes and
# SlipkornOfADown, a scene (moteur), origami, piczoom, tremblote, the sphere,
# and the tunnel's fade with the closing card (tunel, beats, music). Within
# the loud stretch before that, the tunnel's tubes turn solid or not with
# the music's level at the very millisecond, so no moment is taken there.
first="0,2000,5500,9000 18500,21000,24500 31500,33500,37000 45000,47500"
second="51000,52500,57000 60000,62500 68000,70500 124000,128000"
case "$part" in
  first) runs="$first" ;;
  second) runs="$second" ;;
  all) runs="$first $second" ;;
  *) echo "unknown part $part"; exit 2 ;;
esac
for run in $runs; do
  set -- $(echo "$run" | tr , ' ')
  start=$1; shift
  shots=""
  for t in "$@"; do shots="$shots --screenshot-at $t"; done
  rm -f ./*.jpg
  # The files exist before the demo starts: the loop below may count lines
  # before the background shell has opened them (on a busy machine it did,
  # found no file and killed the demo at once).
  : > out.txt
  : > errors.txt
  # shellcheck disable=SC2086
  SDL_AUDIODRIVER=dummy "$bin/quillotrope2" --window $shots "$start" > out.txt 2> errors.txt &
  pid=$!
  # Wait for the last moment's line (the run ends by itself at the latest).
  last=$(($# ))
  while kill -0 "$pid" 2> /dev/null && [ "$(grep -c '^Screenshot at' out.txt)" -lt "$last" ]; do sleep 0.2; done
  kill "$pid" 2> /dev/null || true  # SDL turns this into a close: the demo ends as with Escape
  wait "$pid" || true
  if [ "$(grep -c '^Screenshot at' out.txt)" -lt "$last" ]; then
    echo "run from $start ms: the demo ended before its screenshots"; cat errors.txt; exit 1
  fi
  grep '^Screenshot at' out.txt | while read -r _ _ time _ name; do
    "$bin/q2capture" --from "$start" --frame "$time" capture.png > /dev/null 2>&1 < /dev/null
    set -- $(compare "$name" capture.png)
    verdict=ok
    if awk "BEGIN { exit !($1 > $max_difference || $2 < $3 * $min_brightness_share) }"; then
      verdict=FAIL
      cp "$name" "$dir/../live-$time.jpg" 2> /dev/null || true
    fi
    echo "$time ms (from $start): difference $1, brightness live $2, capture $3: $verdict"
  done | tee -a results.txt
done
if grep -q FAIL results.txt; then
  echo "the live window differs from the capture"; exit 1
fi
echo "the live window shows what the capture draws"

#!/bin/sh
# The demo's frame path against damaged content: a loose copy of the default
# content, then, for every data file in turn, the file missing, replaced by
# garbage and cut to half. Each run draws a short stretch with q2capture
# --bench (the demo's own load and frame path, no sound device, no window
# needed) and must end by itself, within its time limit, with status 0, and
# name the damaged file on stderr.
# Then the script itself: random bytes, huge numbers, negative times, a
# layer of two billion, a line of hundreds of tokens: no crash, no hang,
# bounded memory. And the demo: no sound device plays silent; no display
# gives a message and a non-zero status; an empty or missing script ends at
# once with a message.
# With Q2_SANITIZED=1 (the sanitizer build) any sanitizer report fails the
# run too, and address space is not limited: the sanitizers reserve
# terabytes of it up front.
# PART runs one share of it, so that the suite can spread the matrix over
# its processors: "missing", "garbage" or "half" (every data file damaged
# that way), "scripts" (the scripts and the demo); "all" (the default) runs
# every case.
#   fault_matrix.sh BIN_DIR CONTENT_DIR [PART]
bin="$1"; content="$2"; part="${3:-all}"
case "$part" in all|missing|garbage|half|scripts) ;; *) echo "unknown part $part"; exit 2 ;; esac
limit=60                       # seconds a run may take
memory=$((2 * 1024 * 1024))    # kB of address space a run may take (ulimit -v)
reported=99                    # the exit status of a sanitizer report
if [ "${Q2_SANITIZED:-0}" = 1 ]; then
  memory=unlimited
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=$reported"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=$reported"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$content/loose" "$work/pristine" || exit 1

tried=0; held=0; unnamed=""
fail() { echo "FAILED: $*"; }

# run DIR LABEL [q2capture options]: one bounded run in DIR; sets status.
run() {
  dir="$1"; label="$2"; shift 2
  tried=$((tried + 1))
  ( cd "$dir" && ulimit -v "$memory" && SDL_AUDIODRIVER=dummy \
      timeout "$limit" "$bin/q2capture" --bench --fps 2 "$@" > out.txt 2> err.txt )
  status=$?
  if [ "$status" -eq 124 ]; then fail "$label: no end within $limit s"; return 1; fi
  if [ "$status" -eq "$reported" ]; then fail "$label: sanitizer report"; cat "$dir/err.txt"; return 1; fi
  if [ "$status" -ge 128 ]; then fail "$label: killed by signal $((status - 128))"; cat "$dir/err.txt"; return 1; fi
  return 0
}

# Every data file, three ways.
for path in "$work/pristine/data/"*; do
  name="$(basename "$path")"
  case "$name" in launch_*|script.txt) continue ;; esac   # the launcher's own; the script below
  for fault in missing garbage half; do
    [ "$part" = all ] || [ "$part" = "$fault" ] || continue
    rm -rf "$work/case" && cp -r "$work/pristine" "$work/case"
    file="$work/case/data/$name"
    case "$fault" in
      missing) rm "$file" ;;
      garbage) yes "not what it claims to be" | head -c 4096 > "$file" ;;
      half) size=$(wc -c < "$file"); head -c $((size / 2)) "$path" > "$file" ;;
    esac
    run "$work/case" "$name $fault" --from 0 --to 1000 || continue
    if [ "$status" -ne 0 ]; then fail "$name $fault: status $status"; tail -3 "$work/case/err.txt"; continue; fi
    if grep -qi "$name" "$work/case/err.txt"; then held=$((held + 1)); else unnamed="$unnamed $name($fault)"; fi
  done
done

if [ "$part" = all ] || [ "$part" = scripts ]; then
  # Scripts that try the parser and the frame loop. Each is written to
  # $work/script.in first: a pipe into script_case would run it in a subshell,
  # and its count would be lost.
  script_case() {
    label="$1"
    rm -rf "$work/case" && cp -r "$work/pristine" "$work/case"
    cp "$work/script.in" "$work/case/data/script.txt"
    run "$work/case" "script: $label" --to 2000 || return
    # q2capture refuses a timeline with nothing to draw (status 1); anything
    # else must draw to its end.
    if [ "$status" -le 1 ]; then held=$((held + 1)); else fail "script: $label: status $status"; fi
  }
  head -c 20000 /dev/urandom > "$work/script.in"
  script_case "random bytes"
  printf '@color 0 0 99999999999999999999 1 0 0 1\r\n@pic 0 0 4000 alpha pic_title.jpg none 2000000000 0 -2000000000 0\r\n' \
    > "$work/script.in"
  script_case "huge numbers"
  printf '@color 0 -5000 -1000 1 0 0 1\r\n@color 0 -1000 2147483647 1 0 0 1\r\n@color 0 -2147483648 1000 0 1 0 1\r\n' \
    > "$work/script.in"
  script_case "negative times"
  printf '@color 2000000000 0 3000 1 0 0 1\r\n@color 2147483647 0 3000 0 0 1 1\r\n@beats -2147483648 0 3000 1 2 3\r\n' \
    > "$work/script.in"
  script_case "layers of two billion"
  { printf '@beats 0 0 3000'; i=0; while [ $i -lt 500 ]; do printf ' %d' $((i * 7)); i=$((i + 1)); done
    printf '\r\n@color 0 0 3000'; i=0; while [ $i -lt 500 ]; do printf ' 0.5'; i=$((i + 1)); done; printf '\r\n'; } \
    > "$work/script.in"
  script_case "a line of a thousand tokens"
  printf '@origami 0 0 3000 pic_title.jpg "" 2000000000 0\r\n' > "$work/script.in"
  script_case "origami of two billion steps"

  # The demo itself, near the end of its timeline.
  end=$(grep -o '^@[a-zA-Z]* [0-9-]* [0-9-]* [0-9-]*' "$work/pristine/data/script.txt" | awk '$4 > m { m = $4 } END { print m }')
  demo() {  # demo LABEL ENV... -- ARGS: runs quillotrope2 in $work/case
    tried=$((tried + 1))
    ( cd "$work/case" && env "$@" > out.txt 2> err.txt )
  }
  rm -rf "$work/case" && cp -r "$work/pristine" "$work/case"
  # A refused connection to the X server is tried again (not the missing display below).
  retry="$(cd "$(dirname "$0")/../support" && pwd)/retry_refused_display.sh"
  demo SDL_AUDIODRIVER=no-such-driver sh "$retry" timeout "$limit" "$bin/quillotrope2" --no-launcher $((end - 1500))
  if [ $? -eq 0 ] && grep -q "Init error" "$work/case/out.txt"; then held=$((held + 1)); else fail "no sound device"; cat "$work/case/err.txt"; fi
  demo DISPLAY=:99999 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout "$limit" "$bin/quillotrope2" --no-launcher 0
  status=$?
  if [ $status -ne 0 ] && [ $status -lt 124 ] && [ $status -ne $reported ] && [ -s "$work/case/err.txt" ]; then held=$((held + 1)); else fail "no display: status $status"; fi
  for variant in empty missing; do
    rm -rf "$work/case" && cp -r "$work/pristine" "$work/case"
    if [ $variant = empty ]; then : > "$work/case/data/script.txt"; else rm "$work/case/data/script.txt"; fi
    demo SDL_AUDIODRIVER=dummy sh "$retry" timeout 20 "$bin/quillotrope2" --no-launcher 0
    status=$?
    if [ $status -eq 0 ] && grep -q "script.txt" "$work/case/err.txt"; then held=$((held + 1)); else fail "$variant script: status $status"; cat "$work/case/err.txt"; fi
  done

fi

echo "fault matrix ($part): $held of $tried cases held"
if [ -n "$unnamed" ]; then echo "FAILED: runs that did not name the damaged file:$unnamed"; exit 1; fi
[ "$held" -eq "$tried" ]

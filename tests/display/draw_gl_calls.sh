#!/bin/sh
# The OpenGL calls a frame of the default timeline costs, as apitrace
# (Debian package: apitrace) records them from q2capture: each frame's calls
# between two read-backs (glReadPixels), draws and state alike. A
# measurement run by hand, not a test:
#   xvfb-run -a sh tests/display/draw_gl_calls.sh build/bin build/default-content [FROM_MS TO_MS]
# prints the median calls and draw calls per frame over FROM..TO (default
# 40000..42000), and the calls of each kind over the range.
set -e
bin="$(cd "$1" && pwd)"; content="$2"; from="${3:-40000}"; to="${4:-42000}"
command -v apitrace > /dev/null || { echo "needs apitrace (apt-get install apitrace)"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp -r "$content/release" "$dir/demo"
cd "$dir/demo"
SDL_AUDIODRIVER=dummy apitrace trace -o "$dir/frames.trace" "$bin/q2capture" --from "$from" --to "$to" \
  --frames "$dir/frames" > "$dir/capture.log" 2>&1 || { cat "$dir/capture.log"; exit 1; }
apitrace dump --color=never "$dir/frames.trace" > "$dir/calls.txt"
python3 - "$dir/calls.txt" << 'PY'
import collections, re, statistics, sys
calls, draws, kinds = [], [], collections.Counter()
count = drawn = 0
started = False
for line in open(sys.argv[1]):
    match = re.match(r"^\d+ (\w+)\(", line)
    if not match:
        continue
    name = match.group(1)
    if name == "glReadPixels":  # the end of a frame
        if started:
            calls.append(count)
            draws.append(drawn)
        started, count, drawn = True, 0, 0
        continue
    if started:
        count += 1
        drawn += name.startswith("glDraw")
        kinds[name] += 1
if not calls:
    sys.exit("no frames read back")
print("%d frames: median %d GL calls per frame, %d draw calls (%.1f calls per draw), most %d" %
      (len(calls), statistics.median(calls), statistics.median(draws),
       statistics.median(calls) / max(1, statistics.median(draws)), max(calls)))
for name, number in kinds.most_common():
    print("  %-24s %6d" % (name, number))
PY

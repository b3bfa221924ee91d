#!/bin/sh
# The whole timeline of the default content, every effect drawn and the
# music decoded, at a low frame rate and without writing frames: in the
# sanitizer build this is the demo's full run, where any report fails.
#   draw_whole_timeline.sh BIN_DIR CONTENT_DIR
set -e
bin="$1"; content="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp -r "$content/release/." "$dir"
cd "$dir"
SDL_AUDIODRIVER=dummy "$bin/q2capture" --bench --fps 2 > bench.txt
echo "drew the whole timeline of the default content"

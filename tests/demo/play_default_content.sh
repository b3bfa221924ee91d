#!/bin/sh
# End to end: the release folder that q2content writes (okra_rulez.rar and
# music.ogg, no data/ folder), played from START ms (120000 unless given) to
# its end without the launcher. The demo must recognise every command of the
# timeline, meet all sixteen effects, and end by itself with status 0.
#   play_default_content.sh BIN_DIR CONTENT_DIR [START]
set -e
bin="$1"; content="$2"; start="${3:-120000}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp -r "$content/release/." "$dir"
test -f "$dir/okra_rulez.rar" && test -f "$dir/music.ogg" && test ! -e "$dir/data"
cd "$dir"
SDL_AUDIODRIVER=dummy sh "$(dirname "$0")/../support/retry_refused_display.sh" \
  "$bin/quillotrope2" --no-launcher "$start" > effects.txt || exit 1
commands=$(grep -c "^@" "$content/loose/data/script.txt")
recognised=$(grep -c "^Effet " effects.txt)
if [ "$commands" -ne "$recognised" ]; then
  echo "only $recognised of $commands commands recognised:"; cat effects.txt; exit 1
fi
for keyword in music beats color pic piczoom layer tremblote SlipkornOfADown Puke origami dots \
               death sphere tunel shapes moteur; do
  grep -qx "Effet $keyword" effects.txt || { echo "no $keyword event"; exit 1; }
done
echo "played the default content from the archive"

#!/bin/sh
# End to end: quillotrope2 --edit --watch over a timeline whose moteur event
# names an imported scene. When q2scene writes the scene file again, the
# edit mode reloads by itself and reads the new file: here a broken one,
# which the moteur effect reports with the place where it goes wrong. Every
# wait is for what the program says, with a bound generous enough for a
# machine busy with a build.
#   scene_watch_reload.sh BIN_DIR MODELS_DIR
set -e
bin="$1"
models="$2"
dir="$(mktemp -d)"
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$dir"' EXIT
mkdir "$dir/data"
cd "$dir"
"$bin/q2scene" import "$models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb" data/model.scn > /dev/null
printf '@color 0 0 60000 0.4 0.4 0.4 1\n@moteur 1 0 60000 model.scn\n' > data/script.txt
SDL_AUDIODRIVER=dummy "$bin/quillotrope2" --edit --watch 1000 > out.txt 2> errors.txt &
pid=$!

# Waits up to a minute for a line matching the pattern in the file.
expect_line() {
  for i in $(seq 300); do
    grep -q "$1" "$2" && return 0
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.2
  done
  echo "no line \"$1\" in $2:"; cat "$2"; exit 1
}
expect_line "^Presentation:" out.txt
grep -q "moteur:" errors.txt && { echo "the first scene did not read:"; cat errors.txt; exit 1; }

# The scene written anew, cut short just after its vertices (counts 12
# bytes, eight vertices 96): the reloaded moteur event says where it goes
# wrong, at the face count that the bytes left cannot hold.
head -c 120 data/model.scn > model.part
mv model.part data/model.scn
expect_line "reloading" errors.txt
expect_line 'moteur: scene file "model.scn" is corrupt (mesh 0 at byte 8: a count larger than the rest of the file can hold), skipped' errors.txt
echo "the edit mode read the changed scene file"

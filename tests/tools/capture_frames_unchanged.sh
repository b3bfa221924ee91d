#!/bin/sh
# The frames q2capture draws of the default timeline stay byte for byte what
# they were when these hashes were taken: one frame a second is drawn (one
# run, so the effects carry on as in any capture) and the frames below, one
# or more for each of the sixteen effects, are compared by the SHA-256 of
# their raw RGB pixels. A change of any pixel fails; when a drawing change
# is meant, take the new hashes from this script's failure output.
#   capture_frames_unchanged.sh BIN_DIR CONTENT_DIR
set -e
bin="$1"; content="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp -r "$content/release" "$dir/demo"
cd "$dir/demo"
SDL_AUDIODRIVER=dummy "$bin/q2capture" --fps 1 --frames "$dir/frames" 2> "$dir/capture.log" ||
  { cat "$dir/capture.log"; exit 1; }

failures=0
# time (ms) | SHA-256 of the frame's RGB bytes | what it shows
while read -r t expected shows; do
  frame="$dir/frames/$(printf 'frame%05d.png' $((t / 1000)))"
  actual=$(ffmpeg -nostdin -loglevel error -i "$frame" -f rawvideo -pix_fmt rgb24 - | sha256sum | cut -c1-64)
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: the frame at $t ms ($shows) changed: $actual"
    failures=$((failures + 1))
  fi
done << 'TABLE'
2000 3a2dd1e0b4e5a881389e15c5b1096c13ee3ba43bb2c39e6302caf12974bb9401 title fading in over colour
8000 3d2ce9be0e730d4a544848bfde581cf1319489de43259e2b071c52ece46e3676 Puke spray, colour, pic, layer stripes
20000 9c66704786f1b4da34cf4c9005fe61c82bbe971a9e04978b7e0f88a7661e42bf death tunnel, credits, beats, layer
33000 6f18094372124e9207e50414d80a6facfdf4f37e7b5f706efc17932a06ee0fba dots, shapes, SlipkornOfADown solid
46000 47fc2ce412b2fab7d6544b845b3257a262aadcb1266386180716ecb54a23b7e0 moteur city flight
52000 397b0d327975541e86b97ec84d7e74994e7ea008aa9bf0b28539bb29ecd1419d origami unfolding
57000 782234d8ec215208bd3a7bcdec3b04e6fe032516284d7c2a6aa5c56eca613022 piczoom into the sunset
62000 645bb68d5e7e6a234bfac46c3e621240c4a5cc5860d756ba992b298ff75dfcd2 tremblote words
70000 7c1d7f2be5036242a629ea80ffb2d14bc82192879276ff5ed626e00de86946f9 sphere with the quill
82000 6070b616b23e7034f6336865870add5d8e46ad95b4dbed1ed9f1a4a0c3894dbe moteur city, shapes, solid
92000 659168a00ad46516c88e3ad81e7aa4e0a100586f255e14dcf4131be5d9925984 moteur two cameras
99000 f0c05270e0be52527e060f9c0f07d7ba122864da75a95067b435b23c0a7c1d9a moteur cubes, greets mask
105000 0f03ad4c4a8c0901904cc804fc10af1a3a7996f8a24f51f1a47bfd12763e745a dots over the sunset
110000 cffc5e7e36e0c1b6f2bba0ef7a488751fe318bca34868a937e5b2f7ef8e61e41 origami folding back
118000 1350ba4db4d1413cfd910f312e196c268be177184c0b90be3d8dd6eab257f7c2 tunel over the grid
127000 47380028fdd89ec725e08dc965648e3ba0113a504e70ef2a35c802e519917bb0 end card, music fades
TABLE
[ "$failures" -eq 0 ] || exit 1
echo "16 frames of the default timeline are unchanged"

# --size 1920x1080: the same frame, drawn at scale 2 (1280 x 960) and laid
# into the middle 1440 x 1080 between black bars; reduced back it matches
# the 640 x 480 frame (compared as 8 x 8 block averages, which the
# enlargement's smoothing leaves alone; the film grain, sampled four times
# finer at scale 2, leaves a mean block difference of 2.2 at this moment).
SDL_AUDIODRIVER=dummy "$bin/q2capture" --fps 1 --size 1920x1080 --frame 33000 "$dir/large.png" 2> "$dir/capture.log" ||
  { cat "$dir/capture.log"; exit 1; }
ffmpeg -nostdin -loglevel error -i "$dir/large.png" -f rawvideo -pix_fmt rgb24 "$dir/large.rgb"
ffmpeg -nostdin -loglevel error -i "$dir/large.png" -vf crop=1440:1080:240:0,scale=80:60:flags=area \
  -f rawvideo -pix_fmt rgb24 "$dir/large_blocks.rgb"
ffmpeg -nostdin -loglevel error -i "$dir/frames/frame00033.png" -vf scale=80:60:flags=area \
  -f rawvideo -pix_fmt rgb24 "$dir/small_blocks.rgb"
python3 - "$dir" << 'PY'
import sys
folder = sys.argv[1]
large = open(folder + "/large.rgb", "rb").read()
assert len(large) == 1920 * 1080 * 3, len(large)
def at(x, y): return large[(y * 1920 + x) * 3:(y * 1920 + x) * 3 + 3]
bars = [at(x, y) for x in (0, 239, 1680, 1919) for y in (0, 540, 1079)]
assert all(p == b"\0\0\0" for p in bars), bars
assert any(at(x, 540) != b"\0\0\0" for x in (240, 241)), "no picture at the left edge"
a = open(folder + "/large_blocks.rgb", "rb").read()
b = open(folder + "/small_blocks.rgb", "rb").read()
difference = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
print("--size 1920x1080: bars black, mean block difference %.2f" % difference)
assert difference < 3, difference
PY

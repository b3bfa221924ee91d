#!/bin/sh
# The frames q2capture draws of the default timeline stay byte for byte what
# they were when these hashes were taken: one frame a second is drawn (one
# run, so the effects carry on as in any capture) and the frames below, one
# or more for each of the sixteen effects, are compared by the SHA-256 of
# their raw RGB pixels. A change of any pixel fails; when a drawing change
# is meant, take the new hashes from this script's failure output, once
# the reference frames test (tests/tools/ReferenceFramesTest.cpp) passes.
# They were taken when the drawing moved onto OpenGL ES 3.0; the moteur
# frames again when wide lines went to Mesa's own line rasterization (their
# edges then fall on the reference frames' pixels), the Puke frame when
# GL_CLAMP went to a clamp-to-border sampler (nearer the reference too), and
# the moteur frames once more when primitives of one colour went to a flat
# varying (the 92 s frame is then the reference renderer's to the byte).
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
2000 61e3b8bd34acc56da56864b1e96b84f86114b007a9d5dc755a377efe2db159f9 title fading in over colour
8000 8d01cbf674286ca83fb18fea745e42a0acf8f2cc772396fa16b7204a7daefb51 Puke spray, colour, pic, layer stripes
20000 99bd299e114084fade5a1f1c70227738eb3e16a317acaed9d1b6bc3fc4dbe9e5 death tunnel, credits, beats, layer
33000 7646fbdbb3239420a147b84be246f4e0bcd5a9c824c3cf74601e0aac6d1125d8 dots, shapes, SlipkornOfADown solid
46000 eb2b7a0ab47620c502c24846e151005fcfde0b77ec5e27c70ea0c54b6649655f moteur city flight
52000 a304e0770ae02b305c19e75671b2fdd0ea3f1a6808471dc6c3a0e25a9d6e4593 origami unfolding
57000 782234d8ec215208bd3a7bcdec3b04e6fe032516284d7c2a6aa5c56eca613022 piczoom into the sunset
62000 3a3f61dd1e18a0b9d34c9f9b3c10361aae8af7cbbe04f1cea5b062832dc4296c tremblote words
70000 c62c96b9b1c34a3ebc912a08e6297340299427628efa9841a70d41fb91231c4b sphere with the quill
82000 9948687167a1dce9c8da57152b3e2499b85361603f204ceacdf83fee2b9289c3 moteur city, shapes, solid
92000 659168a00ad46516c88e3ad81e7aa4e0a100586f255e14dcf4131be5d9925984 moteur two cameras
99000 6983b9e74cbc797c8036946fc331a1864d3b8257dff510c573f848396c5cb20f moteur cubes, greets mask
105000 e475862a972c6953cc3cbcfa1c8060d3b01c763cbe9f31f282d15575b1358c8a dots over the sunset
110000 258b120d8b6e7a6f6ba30e9dbb7136ec944f21e81a9477bdaad2a76a4fdee9ca origami folding back
118000 ed178d032002e2eaf2a17d2a8b1220c1ffbe29b54faa2fa22a0e7697eb2dd6ec tunel over the grid
127000 3dffb20d28dabda11e90d8d70fdde5b25932d228670ff75383e0f293e12fc594 end card, music fades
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

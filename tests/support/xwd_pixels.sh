# Pixels of a window or of the whole screen, grabbed with xwd and read with
# od: cheap enough to look again every few tenths of a second on a busy
# machine, where starting an image tool for each look is not.
#   . tests/support/xwd_pixels.sh
#   xwd_grab FILE XWD_OPTION...  grabs (-root, or -id WINDOW) into FILE;
#                                false when the grab fails
#   xwd_pixel FILE X Y           prints the pixel's "red green blue"
# A grab of an X server with 24-bit colour: the header's big-endian words
# give its size, the bits per pixel (32 for a window, 24 for Xvfb's whole
# screen), the bytes per line and the colour map's length; the pixels
# follow, blue first.
xwd_grab() {
  xwd_file="$1"; shift
  xwd -silent "$@" > "$xwd_file" 2> /dev/null || return 1
  set -- $(od -An -v -tu1 -N80 "$xwd_file")
  [ $# -eq 80 ] || return 1
  xwd_start=$(( ($1 << 24 | $2 << 16 | $3 << 8 | $4) + 12 * (${77} << 24 | ${78} << 16 | ${79} << 8 | ${80}) ))
  xwd_bytes=$(( (${45} << 24 | ${46} << 16 | ${47} << 8 | ${48}) / 8 ))
  xwd_line=$(( ${49} << 24 | ${50} << 16 | ${51} << 8 | ${52} ))
}
xwd_pixel() {
  set -- $(od -An -tu1 -j $((xwd_start + $3 * xwd_line + $2 * xwd_bytes)) -N3 "$1")
  echo "$3 $2 $1"
}

#!/usr/bin/env bash
# The window tests' own tools against references that share none of their code:
# - pixels.pl (the share, count, box and mean place of the pixels passing a colour test) beside
#   ImageMagick's -fx over the same crops of a picture of random colours and of the colours on
#   each side of the tests' thresholds, the mean place beside every pixel listed by txt:;
# - settle.pl (settle.sh's pause) waiting while a program under test works, not while a tool
#   works, and no longer than its bound.
#   window_test_tools_test.sh REPO
set -euo pipefail
REPO=$1
TESTS="$REPO/usinages/app/tests"
source "$TESTS/pixels.sh"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/window-tools-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 64 x 48 of random colours; its left half's rows 10 to 29 the values on each side of the tests'
# thresholds (0.3, 0.45, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9 of 255) in every channel; the corners
# kept off every test below so that ImageMagick's box (%@, which trims the corners' colour)
# is the box of the pixels passing.
PIC="$SCRATCH/pic.png"
draw=()
values=(76 77 114 115 127 128 152 153 154 178 179 203 204 216 217 229 230 255 0 1)
for i in $(seq 0 19); do
  for j in $(seq 0 19); do
    v=${values[i]} w=${values[j]} u=${values[(i + j) % 20]}
    draw+=(-fill "rgb($v,$w,$u)" -draw "point $((j + 4)),$((i + 10))")
    draw+=(-fill "rgb($u,$v,$w)" -draw "point $((j + 24)),$((i + 10))")
  done
done
convert -size 64x48 xc: -seed 126 +noise Random "${draw[@]}" \
  -fill "rgb(10,10,10)" -draw "point 0,0" -draw "point 63,0" -draw "point 0,47" -draw "point 63,47" \
  -depth 8 "$PIC"

tests=("(r>0.7&&g<0.6&&b>0.45)?1:0" "(r>0.9&&g>0.9&&b>0.9)?1:0" "(r>0.8&&g<0.3&&b<0.3)?1:0"
  "(r<0.5&&g>0.6&&b>0.6)?1:0" "(r>0.85&&g>0.85&&b>0.85)?1:0" "(r>0.8&&g>0.8&&b<0.3)?1:0"
  "r==0&&g==1&&b==1" "r==1&&g==0&&b==0")
crops=(64x48+0+0 40x30+5+8 80x80+30+20 1x1+4+10 20x20+4+10)
checked=0
for t in "${tests[@]}"; do
  for c in "${crops[@]}"; do
    read -r share count box cx cy <<<"$(perl "$PIXELS_PL" "$PIC" "$c" "$t")"
    want=$(convert "$PIC" -crop "$c" +repage -fx "$t" -format "%[fx:mean] %[fx:int(mean*w*h+0.5)]" info:)
    [ "$share $count" = "$want" ] || fail "$t in $c: share and count $share $count, ImageMagick $want"
    if [ "$count" -gt 0 ]; then
      # The box where the crop's corners fail the test (ImageMagick trims the corners' colour).
      corners=$(convert "$PIC" -crop "$c" +repage -fx "$t" -format "%[fx:p[0,0].r+p[w-1,0].r+p[0,h-1].r+p[w-1,h-1].r]" info:)
      if [ "$corners" = 0 ]; then
        want=$(convert "$PIC" -crop "$c" +repage -fx "$t" -threshold 50% -format "%@" info:)
        [ "$box" = "$want" ] || fail "$t in $c: box $box, ImageMagick $want"
      fi
      want=$(convert "$PIC" -crop "$c" +repage -fx "$t" txt:- |
        awk -F'[,: ]+' '/#FFFFFF|white/ { n++; x += $1; y += $2 } END { printf "%.3f %.3f", x / n, y / n }')
      [ "$cx $cy" = "$want" ] || fail "$t in $c: mean place $cx $cy, every pixel listed $want"
    else
      want=$(convert "$PIC" -crop "$c" +repage -format "0x0+%w+%h 0 0" info:)
      [ "$box $cx $cy" = "$want" ] || fail "$t in $c: no pixel, box and place $box $cx $cy, not $want"
    fi
    checked=$((checked + 1))
  done
done
# The thresholds' own colours pass as ImageMagick passes them: some on each side.
read -r _ n _ <<<"$(perl "$PIXELS_PL" "$PIC" 20x20+4+10 "(r>0.7&&g<0.6&&b>0.45)?1:0")"
[ "$n" -gt 0 ] && [ "$n" -lt 400 ] || fail "the thresholds' colours all on one side ($n of 400)"
! perl "$PIXELS_PL" "$PIC" 64x48+0+0 'system("true")' >/dev/null 2>&1 || fail "a test beyond r, g, b and operators was run"
echo "pixels.pl: $checked crops and tests as ImageMagick judges them"

# settle.pl under a root of its own (this shell): the pause waits for a program at work (yes,
# 1.5 s), not for a tool at work (awk, 1.5 s), and no longer than MAX (1 s) for one that never
# stops.
export MIVO_TEST_ROOT=$$ MIVO_SETTLE_CACHE="$SCRATCH/settle.cache"
source "$TESTS/settle.sh"
took() { local t0=$EPOCHREALTIME; "$@"; awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
idle=$(took sleep 0.1)
timeout 1.5 yes >/dev/null &
busy=$(took sleep 0.1)
wait || true
timeout 1.5 awk 'BEGIN { while (1) n++ }' &
tool=$(took sleep 0.1)
wait || true
yes >/dev/null &
YES=$!
bounded=$(MIVO_SETTLE_MAX=1 took sleep 0.1)
kill $YES
plain=$(MIVO_SETTLE=0 took sleep 0.1)
echo "settle: idle $idle s, program at work $busy s, tool at work $tool s, bound 1 s: $bounded s, plain $plain s"
awk -v i="$idle" -v b="$busy" -v t="$tool" -v m="$bounded" -v p="$plain" 'BEGIN {
  exit !(i >= 0.1 && b >= 1.4 && t < 1.2 && m >= 0.1 && m < 2.5 && p >= 0.1 && p < 0.5) }' ||
  fail "settle waited as it should not"

#!/usr/bin/env bash
# A drawing with arcs smaller than the tolerance, far from the origin, through the real window:
# a plate of 120 x 80 at (4000, 3000) whose corners are arcs of radius 0.0002, with a circle of
# radius 10 in its middle and, near two corners, a circle of radius 0.0003 and an arc of
# radius 0.0002 of 300 degrees. "Fichier > Ouvrir" (Ctrl+O) reads it; the view, fitted to the
# drawing, shows the plate large (an element left at the origin by an arc too small for its
# three points shrank it to a corner of the view); "Fichier > Enregistrer sous" writes a
# document whose every element lies on the plate (none at the origin) and keeps its four sides
# and its circle (the arcs too small for their points leave nothing; the sides meet within
# the tolerance). Clicks, keys and pixels only (xdotool, import).
#   mivo_tiny_arcs_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_TINY_IN_X tiny "$@"

xset r off || true

step "the drawing in the data folder"
DXF="$INSTALL/data/petits_arcs.dxf"
{
  printf '0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n'
  line() { printf '0\nLINE\n8\n0\n10\n%s\n20\n%s\n30\n0.0\n11\n%s\n21\n%s\n31\n0.0\n' "$@"; }
  arc() { printf '0\nARC\n8\n0\n10\n%s\n20\n%s\n30\n0.0\n40\n%s\n50\n%s\n51\n%s\n' "$@"; }
  circle() { printf '0\nCIRCLE\n8\n0\n10\n%s\n20\n%s\n30\n0.0\n40\n%s\n' "$@"; }
  r=0.0002
  line 4000.0002 3000 4119.9998 3000
  arc 4119.9998 3000.0002 $r 270 360
  line 4120 3000.0002 4120 3079.9998
  arc 4119.9998 3079.9998 $r 0 90
  line 4119.9998 3080 4000.0002 3080
  arc 4000.0002 3079.9998 $r 90 180
  line 4000 3079.9998 4000 3000.0002
  arc 4000.0002 3000.0002 $r 180 270
  circle 4060 3040 10
  circle 4010 3010 0.0003
  arc 4110 3070 $r 20 320
  printf '0\nENDSEC\n0\nEOF\n'
} >"$DXF"

step "start the program"
start_program 1

step "Fichier > Ouvrir the drawing"
xdotool mousemove $((WX + 600)) $((WY + 300)); sleep 0.2
xdotool key --window "$WIN" ctrl+o
DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
sleep 2
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
# The first key opens the name's completion list, which swallows the key after it: a pause.
xdotool type "p"; sleep 1.5
type_text "etits_arcs.dxf"; sleep 0.3; xdotool key Return
gone "^Ouvrir$" 10 || fail "the open dialog stays"
for i in $(seq 1 50); do xdotool getwindowname "$WIN" | grep -q petits_arcs && break; sleep 0.2; done
xdotool getwindowname "$WIN" | grep -q petits_arcs || fail "the title does not name the drawing: $(xdotool getwindowname "$WIN")"
xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null | grep -qi "erreur" && fail "an error message"

step "the view fitted to the plate"
# The plate's outline and circle are the blue pixels of the view; fitted to the plate alone
# they span most of it, fitted to the plate and the origin a few pixels. Pictures until the
# drawing shows, then one more once it stands.
drawn_box() {
  shot drawing
  convert "$OUT/drawing.png" -crop "660x590+$((WX + 300))+$((WY + 50))" +repage -channel B -separate +channel \
    -threshold 60% -format "%@" info: | sed 's/[x+]/ /g'
}
BW=0
for i in $(seq 1 40); do
  read -r BW BH _ _ <<<"$(drawn_box)"
  [ "${BW:-0}" -gt 1 ] && break
  sleep 0.25
done
sleep 0.5
read -r BW BH _ _ <<<"$(drawn_box)"
echo "drawing box in the view: ${BW} x ${BH} pixels"
[ "${BW:-0}" -gt 300 ] || fail "the plate is drawn ${BW} pixels wide: the view holds more than the plate"

step "Fichier > Enregistrer sous"
save_as petits_arcs.usi
USI="$INSTALL/data/petits_arcs.usi"
# Every coordinate of every element record (start, middle, end, centre) lies on the plate.
awk '
  /^(SEG|ARC|CIRCLE|CIRCLE_SCN) / {
    n = split($0, f, " ")
    for (i = 2; i <= n; i++) {
      split(f[i], kv, "=")
      k = kv[1]; v = kv[2] + 0
      if (k ~ /^X[SMEC]$/ && (v < 3999 || v > 4121)) { print "off the plate: " $0; bad = 1 }
      if (k ~ /^Y[SMEC]$/ && (v < 2999 || v > 3081)) { print "off the plate: " $0; bad = 1 }
    }
  }
  END { exit bad }' "$USI" || fail "an element of the saved drawing lies off the plate"
segs=$(grep -ac '^SEG XS=' "$USI" || true)
arcs=$(grep -ac '^ARC XS=' "$USI" || true)
echo "saved: $segs segments, $arcs arcs"
[ "$segs" -eq 4 ] || fail "the plate's four sides are not all saved ($segs segments)"
# The circle of radius 10 as its two halves about (4060, 3040); the arcs smaller than the
# tolerance leave no element.
[ "$arcs" -eq 2 ] || fail "$arcs arcs saved, not the circle's two halves"
awk '/^ARC XS=/ { split($2, a, "="); split($3, b, "="); r = sqrt((a[2] - 4060) ^ 2 + (b[2] - 3040) ^ 2);
                  if (r < 9.999 || r > 10.001) bad = 1 } END { exit bad }' "$USI" \
  || fail "the circle of radius 10 is not saved about (4060, 3040)"

quit_program
echo "tiny arcs: passed"

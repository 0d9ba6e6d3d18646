#!/usr/bin/env bash
# A corner of an existing profile dragged between the real programs: Mivo's document holds a
# closed rectangle of 40 x 20 mm without dimensions and a pocket that depends on it; the tree's
# popup "Modifier avec Quillo" starts the real sketcher on the profile (exchange.qilo), where the
# mouse drags the corner at (40, 20) mm to (30, 15) mm; "Sauver et retourner à Mivo" hands it
# back. Mivo's profile then keeps its sides horizontal and vertical, the corner lies where the
# button was released (within one pixel's model length), and the pocket's path follows the new
# outline. Within 90 s. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_mivo_drag_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
set -euo pipefail
MIVO=$1
QUILLO=$2
DOCCHECK=$3
REPO=$4
HERE="$REPO/usinages/app/tests"
source "$HERE/mivo_test_lib.sh"

make_installation gdi
SHOTS=${5:-$SCRATCH/shots}
mkdir -p "$SHOTS"
cp "$QUILLO" "$INSTALL/bin/quillo"
mkdir -p "$INSTALL/bin/temp"
cp "$REPO/testdata/documents/profile_40x20_pocket.usi" "$HOMEDIR/part.usi"
export LANG=fr_FR.UTF-8 LC_NUMERIC=C MIVO_MACHINES="$REPO/usinages/app/conf/machines.mch"
export QUILLO_STATE_FILE="$SCRATCH/state" SHOTS
for i in $(seq 1 20); do echo yes; done >"$SCRATCH/answers"
export QUILLO_ANSWERS="$SCRATCH/answers"

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
now() { date +%s.%N; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id=""
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; import -window root "$SHOTS/fail.png"; exit 1; }
  echo "$id"
}
wait_gone() {
  for i in $(seq 1 300); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  echo "the window \"$1\" stays" >&2; import -window root "$SHOTS/fail.png"; exit 1
}
state() { grep "^$1=" "$SCRATCH/state" 2>/dev/null | tail -n 1 | cut -d= -f2- || true; }
wait_state() {
  for i in $(seq 1 100); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "state $1 is \"$(state "$1")\", not \"$2\"" >&2; import -window root "$SHOTS/fail.png"; exit 1
}
# The screen position of a sketch point (micrometres), from the view state the sketcher reports.
at() {
  local scale origin client corner
  scale=$(state scale); origin=$(state origin); client=$(state client); corner=$(state view_screen)
  awk -v x="$1" -v y="$2" -v s="$scale" -v o="$origin" -v c="$client" -v k="$corner" "BEGIN {
    split(o, O, \" \"); split(c, C, \"x\"); split(k, K, \" \");
    px = x - O[1]; py = y - O[2]; px = px * s; py = py * s;
    rx = (px >= 0) ? int(px + 0.5) : -int(-px + 0.5); ry = (py >= 0) ? int(py + 0.5) : -int(-py + 0.5);
    printf \"%d %d\", K[1] + rx + int(C[1] / 2), K[2] + int(C[2] / 2) - ry }"
}
"$INSTALL/bin/mivo" "$HOMEDIR/part.usi" >>"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "part.usi")
close_splash "$WIN"
sleep 2
import -window root "$SHOTS/mivo_before.png"
TREE_X=80; TREE_Y=76; MENU_DY=50

# The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo" (its third entry).
START=$(now)
xdotool windowfocus "$WIN" 2>/dev/null || true
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xdotool mousemove $((X + TREE_X)) $((Y + TREE_Y)); sleep 0.2; xdotool click 1; sleep 0.4; xdotool click 3; sleep 0.8
xdotool mousemove $((X + TREE_X + 45)) $((Y + TREE_Y + MENU_DY)); sleep 0.3; xdotool click 1
SK=$(wait_visible " - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
import -window root "$SHOTS/sketcher_opened.png"
# The corner pressed, moved in ten steps, released.
FROM=$(at 40000 20000)
TO=$(at 30000 15000)
xdotool mousemove $FROM; sleep 0.3
xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.3
xdotool mousedown 1; sleep 0.2
set -- $FROM; FX=$1; FY=$2
set -- $TO; TX=$1; TY=$2
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((FX + (TX - FX) * i / 10)) $((FY + (TY - FY) * i / 10)); sleep 0.08
done
sleep 0.3
xdotool mouseup 1
sleep 0.8
import -window root "$SHOTS/sketcher_dragged.png"
# One pixel of the view in millimetres.
awk -v s="$(state scale)" "BEGIN { printf \"%.6f\", 1 / s / 1000 }" >"$SCRATCH/pixel"
# "Sauver et retourner à Mivo".
xdotool windowfocus "$SK" 2>/dev/null || true
sleep 0.3
xdotool key alt+f; sleep 0.5
xdotool key Down Return
wait_gone " - Quillo$"
WIN=$(wait_visible "part.usi")
T=$(awk -v a="$START" -v b="$(now)" "BEGIN { printf \"%.1f\", b - a }")
echo "back in Mivo after $T s"
awk -v t="$T" "BEGIN { exit !(t < 90) }" || { echo "over 90 s"; exit 1; }
for f in exchange.usi exchange.qilo; do
  [ ! -e "$INSTALL/bin/temp/$f" ] || { echo "$f left after the return"; exit 1; }
done
sleep 1.5
import -window root "$SHOTS/mivo_after.png"
xdotool windowfocus "$WIN" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+s
sleep 2
cp "$HOMEDIR/part.usi" "$SCRATCH/after.usi"
'
# The profile as Mivo saved it: four sides, each horizontal or vertical, counter-clockwise from
# the origin, the second side ending at the released corner within one pixel.
PIXEL=$(cat "$SCRATCH/pixel")
awk '/^<profil_user>/ { n++ } n == 1 && /^SEG XS=/ { print } /^<\/profil_user>/ && n == 1 { exit }' \
  "$SCRATCH/after.usi" |
  sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p" >"$SCRATCH/profile.txt"
cat "$SCRATCH/profile.txt"
echo "one pixel: $PIXEL mm"
awk -v p="$PIXEL" '
  function abs(v) { return v < 0 ? -v : v }
  { n++; xs[n] = $1; ys[n] = $2; xe[n] = $3; ye[n] = $4
    if (abs($1 - $3) > 1e-6 && abs($2 - $4) > 1e-6) { print "side " n " is neither horizontal nor vertical"; bad = 1 } }
  END {
    if (n != 4) { print "not four sides"; exit 1 }
    for (i = 1; i <= 4; i++) { j = i % 4 + 1
      if (abs(xe[i] - xs[j]) > 1e-6 || abs(ye[i] - ys[j]) > 1e-6) { print "side " i " does not meet side " j; bad = 1 } }
    if (abs(xe[2] - 30) > p || abs(ye[2] - 15) > p) { print "the corner is at " xe[2] ", " ye[2]; bad = 1 }
    # Counter-clockwise: a positive area.
    for (i = 1; i <= 4; i++) a += xs[i] * ye[i] - xe[i] * ys[i]
    if (a <= 0) { print "the profile runs clockwise"; bad = 1 }
    exit bad }' "$SCRATCH/profile.txt"
QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$SCRATCH/after.usi" >/dev/null 2>&1 ||
  { echo "the saved document does not read back"; exit 1; }
# The pocket's path (pure cyan; a 6 mm tool, so 3 mm inside the outline) in the view as the
# document opened it, the 40 x 20 mm profile from (311, 507) to (948, 188) on the screen: before
# the edit some of it runs right of x = 28 mm and above y = 13 mm, after it none does and it lies
# inside the new 30 x 15 mm outline.
cyan() { convert "$SHOTS/$1.png" -crop "$2" +repage txt:- | grep -c "#00FFFF" || true; }
RIGHT="175x287+757+204"   # x 28..39 mm, y 1..19 mm
TOP="430x96+327+204"      # x 1..28 mm, y 13..19 mm
INNER="398x160+327+331"   # x 1..26 mm, y 1..11 mm
for shot in mivo_before mivo_after; do
  echo "$shot: right $(cyan $shot $RIGHT), top $(cyan $shot $TOP), inside $(cyan $shot $INNER)"
done
[ "$(cyan mivo_before $RIGHT)" -gt 50 ] && [ "$(cyan mivo_before $TOP)" -gt 50 ] ||
  { echo "no path drawn along the old outline before the edit"; exit 1; }
[ "$(cyan mivo_after $RIGHT)" = 0 ] && [ "$(cyan mivo_after $TOP)" = 0 ] ||
  { echo "the pocket's path still follows the old profile"; exit 1; }
[ "$(cyan mivo_after $INNER)" -gt 50 ] || { echo "no path inside the new profile"; exit 1; }
echo "the drag test passed"

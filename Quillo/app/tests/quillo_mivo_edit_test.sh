#!/usr/bin/env bash
# An existing profile edited between the real programs: Mivo's document holds a closed
# rectangle of 40 x 20 mm and a pocket that depends on it; the tree's popup "Modifier avec
# Quillo" starts the real sketcher on the profile (exchange.qilo), where a click on the bottom
# side and "Création de cote" dimension it, the right side likewise; a double click on each
# label and 25 and 12.5 typed with Enter change the rectangle, and "Sauver et retourner à
# Mivo" hands it back. Mivo's profile is then 25 x 12.5 mm and its pocket's path lies inside
# it; the next "Modifier avec Quillo" opens the kept sketch with its two dimensions. Each run
# within 90 s. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_mivo_edit_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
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
click_at() { local p; p=$(at "$1" "$2"); xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25; xdotool click 1; sleep 0.4; }
double_at() { local p; p=$(at "$1" "$2"); xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25; xdotool click --repeat 2 --delay 80 1; sleep 0.5; }
# "&Géometrie" > "Dimensions && Textes" > "Création de cote".
dimension_command() {
  xdotool windowfocus "$SK" 2>/dev/null || true
  sleep 0.2
  xdotool key alt+g
  sleep 0.5
  for i in $(seq 1 10); do xdotool key Down; sleep 0.05; done
  xdotool key Right
  sleep 0.4
  xdotool key Return
  sleep 0.8
}
# The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo" (its third entry).
edit_in_sketcher() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  xdotool mousemove $((X + TREE_X)) $((Y + TREE_Y)); sleep 0.2; xdotool click 1; sleep 0.4; xdotool click 3; sleep 0.8
  import -window root "$SHOTS/popup_$1.png"
  xdotool mousemove $((X + TREE_X + 45)) $((Y + TREE_Y + MENU_DY)); sleep 0.3; xdotool click 1
}
"$INSTALL/bin/mivo" "$HOMEDIR/part.usi" >>"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "part.usi")
close_splash "$WIN"
sleep 2
import -window root "$SHOTS/mivo_before.png"
TREE_X=80; TREE_Y=76; MENU_DY=50

# 1. Dimensions made and typed in the sketcher, the result handed back.
START=$(now)
edit_in_sketcher 1
SK=$(wait_visible " - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
import -window root "$SHOTS/sketcher_opened.png"
C0=$(state constraints)
click_at 20000 0
wait_state selected 1
dimension_command
wait_state constraints $((C0 + 1))
click_at 40000 10000
wait_state selected 1
dimension_command
wait_state constraints $((C0 + 2))
LABEL=$(awk -v s="$(state scale)" "BEGIN { printf \"%.3f\", 20 / s }")
double_at $(awk -v d="$LABEL" "BEGIN { print 20000 + d }") 0
wait_state entry_box 1
xdotool type --delay 60 "25"
xdotool key Return
wait_state entry_box 0
double_at $(awk -v d="$LABEL" "BEGIN { print 25000 + d }") 10000
wait_state entry_box 1
xdotool type --delay 60 "12.5"
xdotool key Return
wait_state entry_box 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
import -window root "$SHOTS/sketcher_typed.png"
# "Sauver et retourner à Mivo".
xdotool windowfocus "$SK" 2>/dev/null || true
sleep 0.3
xdotool key alt+f; sleep 0.5
xdotool key Down Return
wait_gone " - Quillo$"
WIN=$(wait_visible "part.usi")
T=$(awk -v a="$START" -v b="$(now)" "BEGIN { printf \"%.1f\", b - a }")
echo "run 1: back in Mivo after $T s"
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
cp "$HOMEDIR/part.usi" "$SCRATCH/after_1.usi"

# 2. The next edit opens the kept sketch: its two dimensions are there.
START=$(now)
rm -f "$SCRATCH/state"
edit_in_sketcher 2
SK=$(wait_visible " - Quillo$")
wait_state splash 0
sleep 0.5
import -window root "$SHOTS/sketcher_kept.png"
wait_state constraints $((C0 + 2))
# "Retourner à Mivo sans sauver".
xdotool windowfocus "$SK" 2>/dev/null || true
sleep 0.3
xdotool key alt+f; sleep 0.5
xdotool key Down Down Return
wait_gone " - Quillo$"
WIN=$(wait_visible "part.usi")
T=$(awk -v a="$START" -v b="$(now)" "BEGIN { printf \"%.1f\", b - a }")
echo "run 2: back in Mivo after $T s"
for f in exchange.usi exchange.qilo; do
  [ ! -e "$INSTALL/bin/temp/$f" ] || { echo "$f left after the second return"; exit 1; }
done
awk -v t="$T" "BEGIN { exit !(t < 90) }" || { echo "over 90 s"; exit 1; }
'
# The profile as Mivo saved it: 25 x 12.5 mm, counter-clockwise from the origin, first element
# first, within 1e-6 mm (the pool's own 40 x 20 elements stay as they were).
awk '/^<profil_user>/ { n++ } n == 1 && /^SEG XS=/ { print } /^<\/profil_user>/ && n == 1 { exit }' \
  "$SCRATCH/after_1.usi" |
  sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p" >"$SCRATCH/profile.txt"
cat "$SCRATCH/profile.txt"
i=1
for want in "0 0 25 0" "25 0 25 12.5" "25 12.5 0 12.5" "0 12.5 0 0"; do
  got=$(sed -n "${i}p" "$SCRATCH/profile.txt")
  awk -v g="$got" -v w="$want" 'BEGIN { split(g, G, " "); split(w, W, " ");
    for (k = 1; k <= 4; k++) { d = G[k] - W[k]; if (d < 0) d = -d; if (d > 1e-6) exit 1 } }' ||
    { echo "side $i of the profile is \"$got\", not \"$want\""; exit 1; }
  i=$((i + 1))
done
[ "$(wc -l <"$SCRATCH/profile.txt")" = 4 ] || { echo "the profile has not four sides"; exit 1; }
# The document round-trips as Mivo reads it.
QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$SCRATCH/after_1.usi" >/dev/null 2>&1 ||
  { echo "the saved document does not read back"; exit 1; }
# The pocket's path (drawn in pure cyan) in the view as the document opened it (the 40 x 20 mm
# profile from (311, 507) to (948, 188) on the screen): before the edit it runs between x = 26
# and 39 mm, after it none of it does and it lies inside the new profile.
cyan() { convert "$SHOTS/$1.png" -crop "$2" +repage txt:- | grep -c "#00FFFF" || true; }
OUTER_BEFORE=$(cyan mivo_before 207x287+725+204)
OUTER_AFTER=$(cyan mivo_after 207x287+725+204)
INNER_AFTER=$(cyan mivo_after 380x180+320+320)
echo "path pixels between 26 and 39 mm: $OUTER_BEFORE before, $OUTER_AFTER after; inside the new profile $INNER_AFTER"
[ "$OUTER_BEFORE" -gt 50 ] || { echo "no path drawn before the edit"; exit 1; }
[ "$OUTER_AFTER" = 0 ] || { echo "the pocket's path still follows the old profile"; exit 1; }
[ "$INNER_AFTER" -gt 50 ] || { echo "no path inside the new profile"; exit 1; }
echo "the edit test passed"

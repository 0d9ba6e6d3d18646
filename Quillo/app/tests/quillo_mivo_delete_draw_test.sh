#!/usr/bin/env bash
# Two more hand-overs between the real programs. Mivo's document holds a closed rectangle of
# 40 x 20 mm and a pocket that depends on it. First, "Modifier avec Quillo" on the profile, a
# side selected and deleted with "Détruire", then "Retourner à Mivo sans sauver" answered Yes:
# the sketcher asks "Etes vous sur de vouloir quitter sans sauvegarder ?" and Mivo's profile and
# pocket stay as they were. Second, "Dessiner avec Quillo" opens a new sketch where the segment
# tool draws a closed triangle by clicks, and "Sauver et retourner à Mivo" hands it back: Mivo's
# document gains three segments. Each run within 90 s. Pictures go to SHOTS (a scratch folder
# unless given).
#   quillo_mivo_delete_draw_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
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
cp "$HOMEDIR/part.usi" "$SCRATCH/before.usi"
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
# A menu of the sketcher by its mnemonic, its entry reached with the arrow keys.
menu() {
  xdotool windowfocus "$SK" 2>/dev/null || true
  sleep 0.2
  xdotool key "alt+$1"
  sleep 0.5
  for i in $(seq 1 "$2"); do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.6
}
back_in_mivo() {
  wait_gone " - Quillo$"
  WIN=$(wait_visible "part.usi")
  local t; t=$(awk -v a="$START" -v b="$(now)" "BEGIN { printf \"%.1f\", b - a }")
  echo "$1: back in Mivo after $t s"
  awk -v t="$t" "BEGIN { exit !(t < 90) }" || { echo "over 90 s"; exit 1; }
  shift
  for f in "$@"; do
    [ ! -e "$INSTALL/bin/temp/$f" ] || { echo "$f left after the return"; exit 1; }
  done
  sleep 1.5
}
save_document() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+s
  sleep 2
  cp "$HOMEDIR/part.usi" "$SCRATCH/$1"
}
"$INSTALL/bin/mivo" "$HOMEDIR/part.usi" >>"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "part.usi")
close_splash "$WIN"
sleep 2
import -window root "$SHOTS/mivo_before.png"
TREE_X=80; TREE_Y=76; MENU_DY=50

# 1. The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo" (its third entry); the left
# side deleted; "Retourner à Mivo sans sauver" answered Yes.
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
ENTITIES=$(state entities)
click_at 0 10000
wait_state selected 1
menu e 3
wait_state entities $((ENTITIES - 1))
wait_state changed_since_load 1
import -window root "$SHOTS/sketcher_deleted.png"
menu f 2
back_in_mivo "run 1" exchange.usi exchange.qilo
grep -q "^message=Etes vous sur de vouloir quitter sans sauvegarder ?" "$SCRATCH/state" || { echo "no question"; exit 1; }
import -window root "$SHOTS/mivo_after_delete.png"
save_document after_delete.usi

# 2. "&Tournage" > "Création brut" (its last entry) > "Dessiner avec Quillo"; the segment tool
# ("&Géometrie", its second entry) draws a closed triangle away from the datum axes.
START=$(now)
rm -f "$SCRATCH/state"
xdotool windowfocus "$WIN" 2>/dev/null || true
sleep 0.3
xdotool key alt+t; sleep 0.5
xdotool key Up; sleep 0.2
xdotool key Right; sleep 0.4
xdotool key Return
SK=$(wait_visible " - Quillo$")
wait_state splash 0
sleep 0.5
menu g 2
wait_state mode 16386
click_at 10000 10000
click_at 40000 10000
click_at 25000 30000
click_at 10000 10000
wait_state entities 3
import -window root "$SHOTS/sketcher_triangle.png"
menu f 1
back_in_mivo "run 2" exchange.usi
import -window root "$SHOTS/mivo_after_draw.png"
save_document after_draw.usi
'
# The document as Mivo reads it: its geometry records by kind, and the profile's sides.
records() {
  QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$1" >/dev/null 2>&1 ||
    { echo "$1 does not read back" >&2; exit 1; }
  printf "%s %s\n" "$(grep -ac "SEG DEFINITION" "$SCRATCH/check.txt" || true)" \
    "$(grep -ac "ARC DEFINITION" "$SCRATCH/check.txt" || true)"
}
profile() {
  awk '/^<profil_user>/ { n++ } n == 1 && /^SEG XS=/ { print } /^<\/profil_user>/ && n == 1 { exit }' "$1" |
    sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p"
}
# The saved document's own profile and pocket, as the document opened them.
profile "$SCRATCH/after_delete.usi" >"$SCRATCH/profile_delete.txt"
cat "$SCRATCH/profile_delete.txt"
i=1
for want in "0 0 40 0" "40 0 40 20" "40 20 0 20" "0 20 0 0"; do
  got=$(sed -n "${i}p" "$SCRATCH/profile_delete.txt")
  awk -v g="$got" -v w="$want" 'BEGIN { split(g, G, " "); split(w, W, " ");
    for (k = 1; k <= 4; k++) { d = G[k] - W[k]; if (d < 0) d = -d; if (d > 1e-9) exit 1 } }' ||
    { echo "side $i of the profile is \"$got\", not \"$want\""; exit 1; }
  i=$((i + 1))
done
[ "$(wc -l <"$SCRATCH/profile_delete.txt")" = 4 ] || { echo "the profile has not four sides"; exit 1; }
BEFORE=$(records "$SCRATCH/before.usi")
AFTER_DELETE=$(records "$SCRATCH/after_delete.usi")
AFTER_DRAW=$(records "$SCRATCH/after_draw.usi")
echo "segments and arcs: $BEFORE before, $AFTER_DELETE after the deletion, $AFTER_DRAW after the triangle"
[ "$AFTER_DELETE" = "$BEFORE" ] || { echo "the return without saving changed the document"; exit 1; }
# The pocket's path (pure cyan) drawn the same before and after the deletion.
cyan() { convert "$SHOTS/$1.png" -crop 640x330+310+180 +repage txt:- | grep -c "#00FFFF" || true; }
C0=$(cyan mivo_before)
C1=$(cyan mivo_after_delete)
echo "path pixels: $C0 before, $C1 after the deletion"
[ "$C0" -gt 50 ] && [ "$C1" = "$C0" ] || { echo "the pocket changed"; exit 1; }
read -r S0 A0 <<<"$AFTER_DELETE"
read -r S1 A1 <<<"$AFTER_DRAW"
[ "$S1" = $((S0 + 3)) ] && [ "$A1" = "$A0" ] || { echo "the triangle did not add three segments"; exit 1; }
echo "the delete and draw test passed"

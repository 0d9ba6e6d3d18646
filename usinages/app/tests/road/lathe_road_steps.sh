#!/usr/bin/env bash
# The steps of lathe_road_test.sh, on its X server. Each step says what it does; a step that
# fails ends the test with its name and a screenshot.
set -euo pipefail
ROAD="LATHE ROAD"
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
# A message box of the program ("Mivo"): its text is the step's failure.
no_message() {
  if xdotool search --onlyvisible --name "^Mivo$" >/dev/null 2>&1; then
    shot message
    fail "a message shows: $1"
  fi
}
# The box of the pixels of a colour class in the view of a screenshot: "W H X Y" (screen).
VIEW="670x590+295+52"
box_of() {
  local b
  b=$(pixel_box "$1" "$VIEW" "$2")
  echo "$b" | sed 's/[x+]/ /g' | awk '{ print $1, $2, $3 + 295, $4 + 52 }'
}

xset r off >/dev/null 2>&1 || true

step "start the program with a fresh home"
start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"
shot start

step "Outils > Bd Machines: the installed \"Tour\" activated"
xdotool mousemove $((WX + 432)) $((WY + 7)) click 1; sleep 0.8
xdotool mousemove $((WX + 473)) $((WY + 48)) click 1
DB=$(wait_for "Base de Donn" 15) || fail "no machine database dialog"
sleep 1
click_in "$DB" 91 519     # the row "Tour"
click_in "$DB" 66 586     # "Activer"
shot machines
click_in "$DB" 547 625    # "OK"
gone "Base de Donn" 10 || fail "the machine database stays open"
sleep 0.5

step "Fichier > Ouvrir the shaft's drawing ($DRAWING.dxf): a document of the lathe"
for try in 1 2 3; do
  # The keyboard to the main window: a click on the menu bar's empty end (no window manager
  # gives it back when a dialog closes).
  xdotool mousemove $((WX + 700)) $((WY + 8)) click 1; sleep 0.3
  xdotool key ctrl+o
  DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
  sleep 1.5
  xdotool type "a"; sleep 1.5
  type_text "${DRAWING#a}.dxf" 0.25
  xdotool key Return
  gone "^Ouvrir$" 10 || fail "the open dialog stays"
  for i in $(seq 1 50); do xdotool getwindowname "$WIN" | grep -q "$DRAWING" && break 2; sleep 0.2; done
  xdotool key Return; sleep 1
done
xdotool getwindowname "$WIN" | grep -q "$DRAWING" || fail "the title does not name the drawing"
sleep 1
shot drawing
# The drawing's lines (cyan) give its box in the view: the shaft from x -70 to 0, y 0 to 20 (0
# to -20 below the axis). py takes the radius.
read -r BW BH BX BY <<<"$(box_of "$(last drawing)" "(r<0.5&&g>0.6&&b>0.6)?1:0")"
[ "$BW" -gt 300 ] && [ "$BH" -gt 50 ] || fail "the drawing is not in the view ($BW x $BH)"
px() { awk -v x="$1" -v b="$BX" -v w="$BW" 'BEGIN { printf "%d", b + (x + 70) * w / 70 + 0.5 }'; }
py() { awk -v y="$1" -v b="$BY" -v h="$BH" -v low="$LOWER" 'BEGIN { printf "%d", b + (low == "dessous" ? y : 20 - y) * h / 20 + 0.5 }'; }

step "Géometrie > Construction profil de tournage: the profile chained by a double click, its material side validated"
xdotool mousemove $((WX + 130)) $((WY + 7)) click 1; sleep 0.8
xdotool mousemove $((WX + 203)) $((WY + 229)) click 1; sleep 0.8
xdotool mousemove "$(px -10)" "$(py 10)"; sleep 0.2; xdotool click --repeat 2 --delay 80 1; sleep 1.5
shot chained
# Every element of the shaft drawn as picked (red over the cyan lines).
red=$(pixel_count "$(last chained)" "$VIEW" "(r>0.8&&g<0.3&&b<0.3)?1:0")
awk -v n="$red" 'BEGIN { exit !(n > 800) }' || fail "the chained profile is not drawn as picked ($red red pixels)"
xdotool mousemove $((WX + 600)) $((WY + 600)); xdotool click 2; sleep 1.5
shot material_side
xdotool click 2
SHEET=$(wait_for "finition de contours Utilisateurs$" 15) || fail "the profile gave no sheet"
no_message "after the material side"
sleep 1

step "the sheet's machining page: the turning cycles with the installed lathe tools"
xdotool key ctrl+Tab; sleep 1
# add_cycle ITEM_Y TOOL_ROW [SETUP]: "Ajouter", the cycle chosen in the list (its item's place
# under the combo), SETUP run on the dialog, the tool of the row chosen, OK.
add_cycle() {
  eval "$(xdotool getwindowgeometry --shell "$SHEET")"
  click_in "$SHEET" 53 $((HEIGHT - 55))
  DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" opened no definition dialog"
  sleep 1
  if [ "$1" -gt 0 ]; then
    click_in "$DEF" 304 56; sleep 0.6
    click_in "$DEF" 240 "$1"; sleep 0.8
  fi
  [ -n "${3:-}" ] && "$3"
  click_in "$DEF" 127 21; sleep 0.8
  click_in "$DEF" 230 $((449 + $2 * 16))
  click_in "$DEF" 273 664
  click_in "$DEF" 808 700
  gone "^Definition d'usinage$" 20 || fail "the definition dialog stays open"
  no_message "after the definition"
  sleep 0.5
}
# The front view of the lathe part (the X-Z plane), fitted: its box gives the mapping.
FRONT=""
front_view() {
  xdotool mousemove $((WX + 525)) $((WY + 32)) click 1; sleep 0.8
  xdotool mousemove $((WX + 444)) $((WY + 32)) click 1; sleep 1.2
  if [ -z "$FRONT" ]; then
    import -window root "$SCRATCH/front.png"
    FRONT=$(box_of "$SCRATCH/front.png" "(r>0.85&&g>0.85&&b>0.85)?1:0")
    cp "$SCRATCH/front.png" "$OUT/front_view.png"
  fi
  read -r FW FH FX FY <<<"$FRONT"
}
# The part spans X -20 to 20 (both sides of the axis) and Z 0 down to -70.
fx() { awk -v x="$1" -v b="$FX" -v w="$FW" 'BEGIN { printf "%d", b + (x + 20) * w / 40 + 0.5 }'; }
fz() { awk -v z="$1" -v b="$FY" -v h="$FH" 'BEGIN { printf "%d", b - z * h / 70 + 0.5 }'; }
# pick_point BUTTON_X BUTTON_Y X Z: the page's pick button, the point (a corner, which the pick
# snaps to) clicked in the front view.
pick_point() {
  click_in "$DEF" "$1" "$2"; sleep 1
  gone "^Definition d'usinage$" 5 || fail "the pick did not hide the definition"
  front_view
  xdotool mousemove "$(fx "$3")" "$(fz "$4")"; sleep 0.8; xdotool click 1
  DEF=$(wait_for "^Definition d'usinage$" 10) || fail "the definition did not come back after the pick"
  sleep 0.5
}
groove_setup() {
  # The groove's walls: from the top of its left wall (D30, X15 Z-23) to the top of its
  # right wall (D20, X10 Z-20).
  pick_point 751 297 15 -23
  pick_point 751 332 10 -20
}
thread_setup() {
  # Five passes, pitch 1.5, the thread's depth from the pitch ("Profondeur filets"), the zone
  # from the chamfer's end (X10 Z-1) to the groove (X10 Z-20).
  click_in "$DEF" 196 130; xdotool key ctrl+a; type_text 5; xdotool key Tab
  click_in "$DEF" 474 581; xdotool key ctrl+a; type_text 1.5; xdotool key Tab
  click_in "$DEF" 42 628
  eval "$(xdotool getwindowgeometry --shell "$DEF")"
  import -window root "$OUT/thread_page.png"
  pick_point 751 297 10 -1
  pick_point 751 332 10 -20
}
opposite_setup() {
  # "Sens d'usinage": the second button, the strokes towards +Z, from the chuck's side.
  click_in "$DEF" 767 93; sleep 0.5
  import -window root "$OUT/roughing_opposite_page.png"
}
add_cycle 0 0 opposite_setup        # Ebauche Balayage towards +Z, CNMG 120408 ébauche
add_cycle 0 0                       # Ebauche Balayage, CNMG 120408 ébauche
add_cycle 136 1                     # Finition profil, DNMG 150404 finition
add_cycle 176 3 groove_setup        # Gorge, Outil à gorge 3 mm
add_cycle 236 5 thread_setup        # Filetage, Outil à fileter 60°
add_cycle 277 4                     # Tronconnage, Outil à tronçonner 2 mm
shot six_cycles
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
gone "finition de contours Utilisateurs$" 30 || fail "the sheet stays open"
sleep 2
no_message "after the sheet"
xdotool key --window "$WIN" Escape; sleep 0.5

step "the paths drawn in the front view of the part"
front_view
shot paths
pink=$(pixel_share "$(last paths)" "$VIEW" "(r>0.7&&g<0.6&&b>0.45)?1:0")
awk -v d="$pink" 'BEGIN { exit !(d > 0.002) }' || fail "no turning paths drawn (path pixels $pink)"

step "Fichier > Enregistrer sous: the machined shaft kept"
xdotool mousemove $((WX + 700)) $((WY + 8)) click 1; sleep 0.3; xdotool key alt+f; sleep 0.8; xdotool key s
DLG=$(wait_for "^Enregistrer sous$" 10) || fail "no save dialog"
sleep 1
xdotool key ctrl+a; xdotool type "${DRAWING}_tour.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
sleep 1
[ -s "$INSTALL/data/${DRAWING}_tour.usi" ] || fail "no ${DRAWING}_tour.usi"
cp "$INSTALL/data/${DRAWING}_tour.usi" "$OUT/"

step "Fichier > Execution Post-processeur on the lathe"
rm -f "$INSTALL/NC_Programs"/*
xdotool mousemove $((WX + 700)) $((WY + 8)) click 1; sleep 0.3; xdotool key alt+f; sleep 0.8
xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
DLG=$(wait_for "^Enregistrer sous$" 10) || { no_message "before the program"; fail "the post-processor asked no file name"; }
sleep 1; xdotool key Return
for i in $(seq 1 100); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
[ -n "$NC" ] || { no_message "no program"; fail "no NC file in NC_Programs"; }
sleep 1
cp "$NC" "$OUT/arbre_tour.ngc"
no_message "after the program"

step "Telvo shows the program with the lathe in its machine box"
for i in $(seq 1 150); do
  grep -q "^document=.*$(basename "$NC")" "$TELVO_STATE_FILE" 2>/dev/null && break
  sleep 0.2
done
TELVO_PID=$(sed -n 's/^pid=//p' "$TELVO_STATE_FILE" 2>/dev/null | tail -1)
shot telvo
grep -q "^document=.*$(basename "$NC")" "$TELVO_STATE_FILE" 2>/dev/null || fail "Telvo did not open the program"
name=$(sed -n 's/^machine_name=//p' "$TELVO_STATE_FILE" | tail -1)
[ "$name" = "Tour" ] || fail "Telvo's machine box shows \"$name\" for the lathe's program"
[ -n "$TELVO_PID" ] && kill "$TELVO_PID" 2>/dev/null || true

step "the program through rs274 (G18, G7: X in diameter) against the drawn shaft"
for t in $(seq 1 99); do echo "T$t P$t D0 ;"; done >"$SCRATCH/tools.tbl"
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$OUT/arbre_tour.ngc" >"$OUT/rs274.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused the program (exit $rc): $(grep -im3 error "$OUT/rs274.out")"
grep -qi "error" "$OUT/rs274.out" && fail "rs274: $(grep -im3 error "$OUT/rs274.out")"
python3 "$HERE/lathe_road_check.py" "$OUT/arbre_tour.ngc" "$OUT/rs274.out" "$OUT/${DRAWING}_tour.usi" || fail "the program's motion does not match the shaft"

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

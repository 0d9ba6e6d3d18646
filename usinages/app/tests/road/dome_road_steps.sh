#!/usr/bin/env bash
# The steps of dome_road_test.sh, on its X server. Each step says what it does; a step that
# fails ends the test with its name and a screenshot.
set -euo pipefail
ROAD="DOME ROAD"
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"

xset r off || echo "xset failed" >&2

step "start the program with a fresh home"
start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"

step "Fichier > Ouvrir the dome's STL file"
open_named dome.stl
sleep 1
shot model

step "Edition of the model from the tree's popup: its sheet, the machining page by Ctrl+Tab"
# The tree's second row, under "Constructions": the model "Facettes dome".
xdotool mousemove $((WX + 77)) $((WY + 76)); sleep 0.15; xdotool click 3; sleep 0.8
shot tree_popup
xdotool mousemove $((WX + 120)) $((WY + 86)); sleep 0.15; xdotool click 1
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "\"Edition\" of the model opened no sheet"
sleep 1
xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
xdotool key ctrl+Tab; sleep 1
shot sheet_machinings

step "Ajouter: \"Balayage Plans Paralleles\" as it comes, the installed D6 ball mill"
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
click_in "$SHEET" 53 $((HEIGHT - 60))
DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" opened no definition dialog"
sleep 1
shot definition
# The tool page: the name in the description filter, Return, the row, "Selectionner".
click_in "$DEF" 135 23; sleep 0.5
click_in "$DEF" 266 432; type_text "Fraise boule carbure D6"; xdotool key Return; sleep 0.8
click_in "$DEF" 225 449
click_in "$DEF" 273 683
shot definition_tool
click_in "$DEF" 708 720
gone "^Definition d'usinage$" 10 || fail "the definition dialog stays open"
sleep 0.5

step "OK: the sweep computed and drawn"
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
gone "finition de contours Utilisateurs$" 120 || fail "the sheet stays open"
sleep 1
shot paths
drawn=$(pixel_share "$OUT/$(printf "%02d" $N)_paths.png" "660x590+$((WX + 300))+$((WY + 50))" "(r>0.7&&g<0.6&&b>0.45)?1:0")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.002) }' || fail "no sweep drawn in the view (path pixels $drawn)"

step "Fichier > Execution Post-processeur on the installed Fraiseuse"
post_process_nc
cp "$NC" "$OUT/dome.ngc"
shot post_processed

step "the NC file through rs274, measured against the analytic dome"
for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused the NC file (exit $rc): $(grep -im3 error "$OUT/rs274.out")"
grep -qi "error" "$OUT/rs274.out" && fail "rs274: $(grep -im3 error "$OUT/rs274.out")"
grep -q "CHANGE_TOOL(15)" "$OUT/rs274.out" || fail "rs274 saw no change to the ball mill (T15)"
python3 "$HERE/dome_check.py" "$OUT/rs274.out" 6 | tee "$OUT/dome_check.txt" || fail "$(tail -5 "$OUT/dome_check.txt")"

step "Fichier > Enregistrer sous: the machined dome kept with its model"
file_menu; xdotool key s
DLG=$(wait_for "^Enregistrer sous$" 10) || fail "no save dialog"
sleep 1
xdotool key ctrl+a; xdotool type "dome_plans_paralleles.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
for i in $(seq 1 50); do [ -s "$INSTALL/data/dome_plans_paralleles.usi" ] && break; sleep 0.2; done
[ -s "$INSTALL/data/dome_plans_paralleles.usi" ] || fail "no dome_plans_paralleles.usi"
sleep 1
cp "$INSTALL/data/dome_plans_paralleles.usi" "$OUT/"

step "Fichier > Quitter"
file_menu; xdotool key q
sleep 1
# Saved: no question; a question is answered "Non".
ASK=$(wait_for "^Mivo$" 5 || true)
[ -n "$ASK" ] && { xdotool windowactivate --sync "$ASK" 2>/dev/null || true; xdotool key n; }
for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

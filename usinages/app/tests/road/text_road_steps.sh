#!/usr/bin/env bash
# The text road, on the X server of machines_road_test.sh: on the "Fraiseuse", "Fraisage >
# Gravures Textes" with a text typed in its sheet (height 10, depth 0.5), a machining added
# with the installed 1 mm mill, OK: the engraving drawn; "Fichier > Enregistrer sous" keeps it
# in the data folder (texte_grave.usi, the example the data folder ships), Ctrl+E writes its
# program, which rs274 plays and text_check.py measures (depth, extent, the letters' strokes).
set -euo pipefail
. "$HERE/machines_road_lib.sh"
xset r off 2>/dev/null || true
# click_in WINDOW X Y: a click at a place of a window.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)); sleep 0.15; xdotool click 1; sleep 0.4
}
field() { click_in "$1" "$2" "$3"; xdotool key ctrl+a; xdotool type --delay 80 "$4"; xdotool key Tab; sleep 0.3; }

# The text is saved under the name of the example the data folder ships: that copy goes.
rm -f "$INSTALL/data/texte_grave.usi"

step "a fresh start, the \"Fraiseuse\" activated"
fresh_start 1
shot start

step "Fraisage > Gravures Textes: the text MIVO, height 10, depth 0.5"
xdotool mousemove $((WX + 700)) $((WY + 8)) click 1; sleep 0.3
xdotool mousemove $((WX + 192)) $((WY + 8)) click 1; sleep 0.8
xdotool mousemove $((WX + 234)) $((WY + 68)) click 1
SHEET=$(wait_for "^Gravures$" 15) || fail "no engraving sheet"
sleep 1
click_in "$SHEET" 286 76; xdotool type --delay 150 "MIVO"; sleep 0.5
field "$SHEET" 147 203 10
field "$SHEET" 524 203 0.5
shot text

step "Ajouter: the engraving's machining with the installed 1 mm mill"
click_in "$SHEET" 70 588
DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" opened no definition dialog"
sleep 1
click_in "$DEF" 128 21; sleep 0.8         # "Outil"
click_in "$DEF" 225 449                   # "Fraise carbure 2 dents D1", the base's first row
click_in "$DEF" 273 683                   # "Selectionner"
shot tool
click_in "$DEF" 708 720                   # "OK"
gone "^Definition d'usinage$" 20 || fail "the definition dialog stays open"
sleep 0.5

step "OK: the engraving computed and drawn"
click_in "$SHEET" 443 645
gone "^Gravures$" 30 || fail "the engraving sheet stays open"
sleep 2
shot paths
drawn=$(pixel_share "$OUT/$(printf "%02d" $N)_paths.png" "660x590+$((WX + 300))+$((WY + 50))" "(r>0.7&&g<0.6&&b>0.45)?1:0")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.002) }' || fail "no engraving drawn in the view (path pixels $drawn)"

step "Fichier > Enregistrer sous: the engraved text kept in the data folder"
xdotool mousemove $((WX + 700)) $((WY + 8)) click 1; sleep 0.3; xdotool key alt+f; sleep 0.8; xdotool key s
wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
sleep 1
xdotool key ctrl+a; xdotool type "texte_grave.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
for i in $(seq 1 50); do [ -s "$INSTALL/data/texte_grave.usi" ] && break; sleep 0.2; done
[ -s "$INSTALL/data/texte_grave.usi" ] || fail "no texte_grave.usi"
cp "$INSTALL/data/texte_grave.usi" "$OUT/"

step "Ctrl+E on the Fraiseuse: the program played by rs274 and measured"
post_process
for t in $(seq 1 99); do echo "T$t P$t D1 ;"; done >"$SCRATCH/tools.tbl"
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274_text.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
grep -qi "error" "$OUT/rs274_text.out" && fail "rs274: $(grep -im3 error "$OUT/rs274_text.out")"
python3 "$HERE/text_check.py" "$OUT/rs274_text.out" >"$OUT/text_check.txt" 2>&1 || fail "$(tail -5 "$OUT/text_check.txt")"
tail -1 "$OUT/text_check.txt"

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

#!/usr/bin/env bash
# The steps of import_road_test.sh, on its X server. A step that fails ends the test with its
# name and a screenshot.
set -euo pipefail
ROAD="IMPORT ROAD"
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
start() { start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"; }
# save_as NAME: Fichier > Enregistrer sous, the name, Return; the file in the data folder.
save_as() {
  file_menu; xdotool key s
  wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
  sleep 1
  xdotool key ctrl+a; xdotool type "$1"; sleep 0.3; xdotool key Return
  gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
  for i in $(seq 1 50); do [ -s "$INSTALL/data/$1" ] && return 0; sleep 0.2; done
  fail "no $1 in $INSTALL/data"
}
stop() {
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
}
# entities FILE TYPE: the number of entities of that type in a DXF file.
entities() { tr -d '\r' <"$1" | awk -v t="$2" 'prev ~ /^ *0$/ && $0 == t { n++ } { prev = $0 } END { print n + 0 }'; }

xset r off || echo "xset failed" >&2

step "Fichier > Ouvrir an assembly of one box placed three times"
start
open_named boxes.stp
sleep 1
shot assembly
save_as boxes_out.dxf
lines=$(entities "$INSTALL/data/boxes_out.dxf" LINE)
[ "$lines" = 36 ] || fail "the assembly gave $lines lines, not the 36 edges of its three boxes"
stop

step "Fichier > Ouvrir a DXF whose texts carry %%p, %%c, %%d and MTEXT codes, one attached at its bottom to a line"
start
open_named codes.dxf
sleep 1
shot texts
save_as codes_out.usi
grep -a -q $'Tol\xe9rance \xb10.1' "$INSTALL/data/codes_out.usi" || fail "the MTEXT is not plain: $(grep -a Tol "$INSTALL/data/codes_out.usi")"
grep -a -q $'Diam \xd812' "$INSTALL/data/codes_out.usi" || fail "the diameter sign is missing"
grep -a -q $'Angle 45\xb0' "$INSTALL/data/codes_out.usi" || fail "the degree sign is missing"
if grep -a -q '%%' "$INSTALL/data/codes_out.usi"; then fail "a control code stayed raw"; fi
# No text came in framed; the TEXT's baseline is on its point (its box above it), and the
# MTEXT attached at its bottom stands on the line at y = -60, not across it.
if grep -a '<text_style' "$INSTALL/data/codes_out.usi" | grep -v -q 'style="0"'; then fail "a text came in framed"; fi
anchor_y() { grep -a -B4 "txt=\"$1" "$INSTALL/data/codes_out.usi" | sed -n 's/.*<text_pt x="[^"]*" y="\([^"]*\)".*/\1/p' | head -n 1; }
y=$(anchor_y "Angle 45")
[ -n "$y" ] && awk -v y="$y" 'BEGIN { exit !(y > -40 + 5 && y < -40 + 10) }' || fail "the TEXT's box top is at y = $y, not above its baseline at -40"
y=$(anchor_y "Sur la ligne")
[ -n "$y" ] && awk -v y="$y" 'BEGIN { exit !(y > -60 + 4 && y < -60 + 8) }' || fail "the bottom-attached MTEXT's box top is at y = $y, not above the line at -60"
stop

step "Fichier > Ouvrir the DXF saved as a .txt and the assembly named .Step: read by their first bytes"
start
open_named plan_atelier.txt
sleep 1
shot dxf_by_content
save_as plan_atelier_out.usi
grep -a -q $'Diam \xd812' "$INSTALL/data/plan_atelier_out.usi" || fail "plan_atelier.txt was not read as the drawing it holds"
stop
start
open_named boites.Step
sleep 1
shot step_by_content
save_as boites_out.dxf
lines=$(entities "$INSTALL/data/boites_out.dxf" LINE)
[ "$lines" = 36 ] || fail "boites.Step gave $lines lines, not the 36 edges of its three boxes"
stop
echo "IMPORT ROAD OK"

#!/usr/bin/env bash
# The steps of worktop_road_test.sh, on its X server. Each step says what it does; a step that
# fails ends the test with its name and a screenshot.
set -euo pipefail
ROAD="WORKTOP ROAD"
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
# messages NAME: the program's message boxes ("Mivo") that come within 5 s, each kept as a
# screenshot NAME_messageK and answered by Return; prints how many came.
messages() {
  local k=0 id
  while id=$(wait_for "^Mivo$" 5); do
    k=$((k + 1))
    import -window root "$OUT/$(printf "%02d" $N)_${1}_message$k.png" 2>/dev/null || true
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    gone "^Mivo$" 10 || fail "the message box stays"
    [ $k -lt 10 ] || break
  done
  echo "$k"
}
# The share of path-coloured pixels (the machinings' pink) in the view of a screenshot.
paths_drawn() {
  pixel_share "$1" "660x590+$VIEW_X+$VIEW_Y" "(r>0.7&&g<0.6&&b>0.45)?1:0"
}

xset r off || echo "xset failed" >&2

step "start the program with a fresh home"
start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"

step "Fichier > Ouvrir the worktop's DXF drawing"
open_named plan_evier.dxf
sleep 1
shot drawing

# Where the drawing is on the screen: the worktop's box in the view (its lines are the only
# pixels there with much blue), then its millimetres (X -500 to 500, Y -500 to 0) mapped in.
VIEW_X=$((WX + 300)); VIEW_Y=$((WY + 50))
BOX=$(convert "$(last drawing)" -crop "660x590+$VIEW_X+$VIEW_Y" +repage -channel B -separate +channel \
      -threshold 60% -format "%@" info:)
read -r BW BH BX BY <<<"$(echo "$BOX" | sed 's/[x+]/ /g')"
[ "$BW" -gt 300 ] && [ "$BH" -gt 100 ] || fail "no worktop found in the view ($BOX)"
px() { awk -v x="$1" -v b="$BX" -v w="$BW" -v o="$VIEW_X" 'BEGIN { printf "%d", o + b + (x + 500) * w / 1000 + 0.5 }'; }
py() { awk -v y="$1" -v b="$BY" -v h="$BH" -v o="$VIEW_Y" 'BEGIN { printf "%d", o + b - y * h / 500 + 0.5 }'; }
click_at() { xdotool mousemove "$(px "$1")" "$(py "$2")"; sleep 0.15; xdotool click 1; sleep 0.3; }

step "Fraisage > Usinages de trous: the two holes, the installed 6 mm drill, a Percage cycle 8 deep"
xdotool mousemove $((WX + 190)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.8
xdotool key u
HOLES=$(wait_for "^Percages$" 10) || fail "\"Usinages de trous\" opened no hole dialog"
sleep 1
# "Selection": the dialog hides, the holes are clicked on their top, the middle button ends.
click_in "$HOLES" 176 369; sleep 1
for p in "-250 -32" "250 -32"; do click_at $p; done
shot holes_picked
xdotool mousemove "$(px 0)" "$(py -250)"; sleep 0.1; xdotool click 2
FILTER=$(wait_for "^Filtre des positions de percages$" 10) || fail "the picked holes gave no position filter"
sleep 0.5
# "Sélectionne Tout", ">>" into the kept positions, OK.
click_in "$FILTER" 66 219; click_in "$FILTER" 604 219
shot holes_positions
click_in "$FILTER" 503 442
gone "^Filtre des positions de percages$" 10 || fail "the position filter stays open"
wait_for "^Percages$" 10 >/dev/null || fail "the hole dialog did not come back"
sleep 0.5
click_in "$HOLES" 54 493
DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" of the hole dialog opened no definition"
sleep 1
# The cycle: "Percage", total depth 8, one phase 8 deep.
click_in "$DEF" 271 74; sleep 0.5; click_in "$DEF" 211 94; sleep 0.3
click_in "$DEF" 632 161; xdotool key ctrl+a; type_text 8
click_in "$DEF" 173 488
PHASE=$(wait_for "finition de la Phase$" 10) || fail "no phase dialog"
sleep 0.5
click_in "$PHASE" 220 105; xdotool key ctrl+a; type_text 8
click_in "$PHASE" 463 440
gone "finition de la Phase$" 10 || fail "the phase dialog stays open"
# The tool: its name in the description filter, Return, the row, "Selectionner".
click_in "$DEF" 135 22; sleep 0.5
click_in "$DEF" 266 432; type_text "Foret HSS-Co D6"; xdotool key Return; sleep 0.8
click_in "$DEF" 221 450
click_in "$DEF" 273 512
click_in "$DEF" 700 549
gone "^Definition d'usinage$" 10 || fail "the drilling definition stays open"
sleep 0.5
click_in "$HOLES" 588 520
gone "^Percages$" 10 || fail "the hole dialog stays open"
sleep 1.5
xdotool key --window "$WIN" Escape; sleep 0.3
shot drilled

# profile_sheet X,Y...: "Construction de Contours" (the construction bar's first button), the
# elements clicked at the places given (millimetres), the middle button; the sheet's id.
profile_sheet() {
  xdotool mousemove $((WX + 985)) $((WY + 66)) click 1
  sleep 0.5
  local p
  for p in "$@"; do click_at ${p/,/ }; done
  xdotool mousemove "$(px 0)" "$(py -250)"; sleep 0.1; xdotool click 2
  SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "the picked outline gave no profile sheet"
  sleep 2
  xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
  sleep 0.5
}
# definition TOOL [contour]: the sheet's "Ajouter", for a contour its cycle and "Extérieur",
# the installed tool found by its name, OK.
definition() {
  eval "$(xdotool getwindowgeometry --shell "$SHEET")"
  click_in "$SHEET" 53 $((HEIGHT - 60))
  DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" opened no definition dialog"
  sleep 1
  if [ "${2:-}" = contour ]; then
    click_in "$DEF" 228 57; sleep 0.5
    click_in "$DEF" 162 177; sleep 0.5
    click_in "$DEF" 117 590
  fi
  click_in "$DEF" 135 23; sleep 0.5
  click_in "$DEF" 266 432; type_text "$1"; xdotool key Return; sleep 0.8
  click_in "$DEF" 225 449
  click_in "$DEF" 273 683
  shot "definition_${2:-pocket}"
  click_in "$DEF" 708 720
  gone "^Definition d'usinage$" 10 || fail "the definition dialog stays open"
  sleep 0.5
}
# sheet_ok NAME: OK; the messages of the computation answered; their count in TOLD.
sheet_ok() {
  eval "$(xdotool getwindowgeometry --shell "$SHEET")"
  xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
  TOLD=$(messages "$1") || fail "a message box stays"
  gone "finition de contours Utilisateurs$" 60 || fail "the sheet stays open"
  sleep 1
  xdotool key --window "$WIN" Escape; sleep 0.5
  shot "$1"
}

step "Construction de Contours on the bowl: depth 15, a pocket (Escargot) with the installed D16 mill"
profile_sheet 0,-410 188.28,-381.72 200,-240 188.28,-98.28 0,-70 -188.28,-98.28 -200,-240 -188.28,-381.72
xdotool type 15; sleep 0.3
xdotool key ctrl+Tab; sleep 1
definition "Fraise carbure 4 dents D16"
sheet_ok pocket_paths
# The plunge point as it comes, X 0 Y 0, is on the back edge: the user is told.
[ "$TOLD" -ge 1 ] || fail "the pocket's fixed plunge point on the worktop's edge was not refused"
drawn=$(paths_drawn "$(last pocket_paths)")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.002) }' || fail "no pocket paths drawn in the view (path pixels $drawn)"

step "Construction de Contours on the worktop: depth 20, an outside contour with the installed D10 mill"
profile_sheet -250,0 500,-250 0,-500 -500,-250
xdotool type 20; sleep 0.3
xdotool key ctrl+Tab; sleep 1
definition "Fraise carbure 3 dents D10" contour
sheet_ok contour_paths
[ "$TOLD" -ge 1 ] || fail "the contour's fixed plunge point on the worktop's edge was not refused"

step "Fichier > Execution Post-processeur on the installed Fraiseuse"
post_process_nc
cp "$NC" "$OUT/worktop.ngc"
shot post_processed

step "the NC file through rs274, every move checked against the drawing"
for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused the NC file (exit $rc): $(grep -im3 error "$OUT/rs274.out")"
grep -qi "error" "$OUT/rs274.out" && fail "rs274: $(grep -im3 error "$OUT/rs274.out")"
# The installed tools' pockets: the D16 mill 9, the D10 mill 7, the drill 36.
python3 "$HERE/worktop_road.py" check "$OUT/rs274.out" 9 7 36 | tee "$OUT/worktop_check.txt" ||
  fail "$(tail -5 "$OUT/worktop_check.txt")"

step "Fichier > Quitter"
file_menu; xdotool key q
sleep 1
# The drawing is not saved: "Non" to the question.
ASK=$(wait_for "^Mivo$" 5 || true)
[ -n "$ASK" ] && { xdotool windowactivate --sync "$ASK" 2>/dev/null || true; xdotool key n; }
for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

#!/usr/bin/env bash
# The steps of road_test.sh, on its X server. Each step says what it does; a step that fails
# ends the test with its name and a screenshot.
set -euo pipefail
STEP=""
N=0
fail() {
  import -window root "$OUT/failed.png" 2>/dev/null || true
  echo "ROAD FAILED at step \"$STEP\": $*" >&2
  [ -f "$SCRATCH/mivo.log" ] && tail -20 "$SCRATCH/mivo.log" >&2
  exit 1
}
step() { STEP=$1; N=$((N + 1)); echo "step $N: $STEP"; }
shot() {
  local name=$(printf "%02d_%s.png" "$N" "$1")
  import -window root "$OUT/$name"
  if [ "$IMAGES" = "--images" ]; then cp "$OUT/$name" "$REPO/docs/images/road_$1.png"; fi
}
# wait_for TITLE [SECONDS]: the id of the first visible window whose name matches TITLE.
wait_for() {
  local id="" i
  for i in $(seq 1 $((${2:-20} * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
gone() {
  local i
  for i in $(seq 1 $((${2:-20} * 5))); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# Standard deviation of a region of the screen (flat colour: about 0).
spread() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:standard_deviation]" info:; }
differs() { [ "$(compare -metric AE "$1" "$2" /dev/null 2>&1 || true)" != "0" ]; }

# No key repeat: on a loaded machine a key held between xdotool's press and release repeats.
xset r off || echo "xset failed" >&2; xset q | grep -i "auto repeat" >&2 || true

step "start the program with a fresh home"
"$INSTALL/mivo" >"$SCRATCH/mivo.log" 2>&1 &
PID=$!
WIN=$(wait_for "tornvale V11|Mivo -" 60) || fail "no main window"
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
  xdotool key --window "$WIN" shift 2>/dev/null || true
  sleep 0.2
done
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN" || true
sleep 1
eval "$(xdotool getwindowgeometry --shell "$WIN")"
WX=$X; WY=$Y
shot start

step "Fichier > Ouvrir the drawing"
# open_named NAME TITLE_PART: Ctrl+O, the name typed in the file name field, Return. Typed keys
# are sometimes eaten by the field's completion list: a refused name ("Impossible d'ouvrir")
# is answered OK and the dialog asked again, three times at most.
open_named() {
  local name=$1 part=$2 try
  for try in 1 2 3; do
    xdotool windowactivate --sync "$WIN" 2>/dev/null || true
    xdotool mousemove $((WX + 600)) $((WY + 300)) 2>/dev/null || true
    xdotool key --window "$WIN" ctrl+o
    DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
    sleep 2
    xdotool windowactivate --sync "$DLG" 2>/dev/null || true
    # The first key opens the completion list, which swallows the key after it: a pause.
    xdotool type "${name:0:1}"; sleep 1.5
    local k c
    for ((k = 1; k < ${#name}; k++)); do
      c=${name:k:1}
      case "$c" in .) c=period ;; _) c=underscore ;; esac
      xdotool key "$c"; sleep 0.25
    done
    sleep 0.3
    import -window root "$OUT/open_${name}_try$try.png" 2>/dev/null || true
    xdotool key Return
    gone "^Ouvrir$" 10 || fail "the open dialog stays"
    for i in $(seq 1 50); do
      xdotool getwindowname "$WIN" | grep -q "$part" && return 0
      sleep 0.2
    done
    echo "open: try $try of $name refused" >&2
    import -window root "$OUT/open_${name}_refused$try.png" 2>/dev/null || true
    xdotool key Return; sleep 1
  done
  return 1
}
open_named plaque_4_trus.dxf plaque_4 || true
xdotool getwindowname "$WIN" | grep -q "plaque_4" || fail "the title does not name the drawing: $(xdotool getwindowname "$WIN")"
sleep 1
shot drawing
[ "$(spread "$OUT/$(printf "%02d" $N)_drawing.png" "600x500+350+100")" != "0" ] || fail "the view is one flat colour"

# Where the drawing is on the screen: the outline's box in the view (its lines are the only
# pixels there with much blue), then the part's millimetres (outline 120 x 80) mapped into it.
VIEW_X=$((WX + 300)); VIEW_Y=$((WY + 50))
BOX=$(convert "$OUT/$(printf "%02d" $N)_drawing.png" -crop "660x590+$VIEW_X+$VIEW_Y" +repage -channel B -separate +channel \
      -threshold 60% -format "%@" info:)
read -r BW BH BX BY <<<"$(echo "$BOX" | sed 's/[x+]/ /g')"
[ "$BW" -gt 200 ] && [ "$BH" -gt 100 ] || fail "no outline found in the view ($BOX)"
px() { awk -v x="$1" -v b="$BX" -v w="$BW" -v o="$VIEW_X" 'BEGIN { printf "%d", o + b + x * w / 120 }'; }
py() { awk -v y="$1" -v b="$BY" -v h="$BH" -v o="$VIEW_Y" 'BEGIN { printf "%d", o + b + (80 - y) * h / 80 }'; }
click_at() { xdotool mousemove "$(px "$1")" "$(py "$2")"; sleep 0.15; xdotool click 1; sleep 0.3; }

step "Construction de Contours on the outline, by clicks on its four sides"
# The construction bar's first button, at the top of the bar on the window's right edge.
xdotool mousemove $((WX + 985)) $((WY + 56)) click 1
sleep 0.5
for p in "60 0" "120 40" "60 80" "0 40"; do click_at $p; done
shot outline_picked
xdotool mousemove "$(px 60)" "$(py 40)"; sleep 0.1; xdotool click 2
sleep 2
shot outline_contour
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "the contour gave no profile sheet"

if [ -n "${MIVO_ROAD_SHEET_STEPS:-}" ]; then
  step "the sheet: a pocket (Escargot) with the 6 mm flat mill, then the outside contour with a lead"
  # The sheet's pages by their captions: "Définition des usinages", its "Ajouter" button.
  xdotool windowactivate --sync "$SHEET" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$SHEET")"
  SX=$X; SY=$Y
  xdotool key --window "$SHEET" ctrl+Tab
  sleep 0.5
  shot sheet_machinings
  xdotool key --window "$SHEET" alt+a   # "&Ajouter"
  sleep 1
  shot sheet_added
  xdotool key --window "$SHEET" Return
  gone "finition de contours Utilisateurs$" 20 || fail "the sheet stays open"
  sleep 2
  shot paths
else
  step "the sheet closed with Annuler (its pages land with the profile sheet's windows)"
  xdotool windowactivate --sync "$SHEET" 2>/dev/null || true
  xdotool key --window "$SHEET" Escape 2>/dev/null || xdotool key Escape
  gone "finition de contours Utilisateurs$" 10 || fail "Annuler leaves the sheet open"
fi

# The second part of the road on a machined document, in a new session of the program (the
# first one ends here; its drawing is not kept).
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true

step "a new session: Fichier > Ouvrir a machined document, the shop part"
cp "$REPO/testdata/documents/pp_shop.usi" "$INSTALL/data/atelier_pp.usi"
"$INSTALL/mivo" >"$SCRATCH/mivo2.log" 2>&1 &
PID=$!
WIN=$(wait_for "tornvale V11|Mivo -" 60) || fail "no main window"
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
  xdotool key --window "$WIN" shift 2>/dev/null || true
  sleep 0.2
done
sleep 1
open_named atelier_pp.usi atelier_pp || true
xdotool getwindowname "$WIN" | grep -q "atelier_pp" || fail "the title does not name the document"
sleep 1
shot shop

step "Simulation of the first contour from the tree's popup"
# The tree's rows: 15 pixels apart from the first one ("Constructions") at the panel's top.
ROW0=$((WY + 54))
xdotool mousemove $((WX + 11)) $((ROW0 + 17)) click 1      # open the first shape
sleep 0.5
xdotool mousemove $((WX + 140)) $((ROW0 + 34)) click 1     # its machining
sleep 0.5
xdotool mousemove $((WX + 140)) $((ROW0 + 34)) click 3
sleep 0.8
shot tree_popup
# The popup opens below the click; "Simulation" is its item 170 pixels under the machining's row.
xdotool mousemove $((WX + 190)) $((ROW0 + 204)) click 1   # "Simulation"
sleep 1.5
shot simulation_begun
STATUS="$((WX + 727))x18+$((WX + 727))+$((WY + 680))"
step "play (Return): the tool moves, the status bar follows"
xdotool mousemove $((WX + 600)) $((WY + 400))
xdotool key --window "$WIN" Return
sleep 0.3
import -window root "$SCRATCH/play1.png"
sleep 0.5
import -window root "$SCRATCH/play2.png"
cp "$SCRATCH/play2.png" "$OUT/$(printf "%02d" $N)_simulation_midway.png"
differs "$SCRATCH/play1.png" "$SCRATCH/play2.png" || fail "two screenshots 0.5 s apart are the same"
step "the play reaches the end and stops"
for i in $(seq 1 60); do
  import -window root "$SCRATCH/end1.png"; sleep 0.5; import -window root "$SCRATCH/end2.png"
  differs "$SCRATCH/end1.png" "$SCRATCH/end2.png" || break
done
differs "$SCRATCH/end1.png" "$SCRATCH/end2.png" && fail "the play does not end"
shot simulation_end

xdotool key --window "$WIN" Escape
sleep 0.5

if [ "${MIVO_ROAD_PP_STEPS:-}" = "1" ]; then
  step "Fichier > Execution Post-processeur (Ctrl+E) with the mill's configuration"
  rm -f "$INSTALL/NC_Programs"/*
  xdotool key --window "$WIN" ctrl+e
  sleep 2
  shot post_processor
  # A file dialog proposing NC_Programs/pp_out: accept it.
  DLG=$(xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do
          [ "$w" != "$WIN" ] && echo "$w"; done | head -1)
  if [ -n "$DLG" ]; then xdotool windowactivate --sync "$DLG" 2>/dev/null || true; xdotool key Return; fi
  for i in $(seq 1 50); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
  NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1)
  [ -n "$NC" ] || fail "no NC file in NC_Programs"
  cp "$NC" "$OUT/"
  step "the NC file holds the program: its tool calls and its moves"
  # The shop document carries its own machine, whose configuration writes the plug-in's own
  # dialect; an RS274NGC check of the shipped ISO configurations runs in the plug-ins' tests.
  [ "$(wc -l <"$NC")" -gt 20 ] || fail "the NC file $NC is nearly empty"
  grep -q "^TOOL 1" "$NC" || fail "the NC file has no tool call: $(head -5 "$NC")"
  grep -q "^END PROGRAMME\|^M30\|^%" "$NC" || fail "the NC file has no program end: $(tail -3 "$NC")"
  xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do
    [ "$w" != "$WIN" ] && xdotool windowclose "$w" 2>/dev/null; done || true
fi

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do echo "window: $(xdotool getwindowname "$w")"; done
[ -n "${MIVO_ROAD_HOLD:-}" ] && sleep "$MIVO_ROAD_HOLD"
true

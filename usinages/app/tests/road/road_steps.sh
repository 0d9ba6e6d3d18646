#!/usr/bin/env bash
# The steps of road_test.sh, on its X server. Each step says what it does; a step that fails
# ends the test with its name and a screenshot.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
shot() {
  local name=$(printf "%02d_%s.png" "$N" "$1")
  import -window root "$OUT/$name"
  if [ "$IMAGES" = "--images" ]; then cp "$OUT/$name" "$REPO/docs/images/road_$1.png"; fi
}
# keep FILE NAME: a screenshot taken already, kept as the step's picture NAME (in PNG: the
# watched play's pictures are MIFF, which costs the screenshot no compression).
keep() {
  local name=$(printf "%02d_%s.png" "$N" "$2")
  convert "$1" "$OUT/$name"
  if [ "$IMAGES" = "--images" ]; then cp "$OUT/$name" "$REPO/docs/images/road_$2.png"; fi
}
# answer_messages NAME: the program's message boxes ("Mivo") that the computation of the paths
# shows (a fixed plunge point where the tool may not go down), each kept as a screenshot and
# answered OK, as long as one comes within 3 s of the last.
answer_messages() {
  local i id
  for i in $(seq 1 10); do
    id=$(wait_for "^Mivo$" 3) || return 0
    import -window root "$OUT/$(printf "%02d" $N)_${1}_message$i.png" 2>/dev/null || true
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    if ! gone_id "$id" 3; then
      # Its OK button, at the box's right end under the text.
      eval "$(xdotool getwindowgeometry --shell "$id")"
      xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 21)); sleep 0.15; xdotool click 1
      gone_id "$id" 10 || fail "the message box stays"
    fi
  done
}
# gone_id ID [SECONDS]: the window ID is no longer shown.
gone_id() {
  local i
  for i in $(seq 1 $((${2:-20} * 5))); do
    xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  return 1
}
# Standard deviation of a region of the screen (flat colour: about 0).
spread() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:standard_deviation]" info:; }
differs() { pixels_differ "$1" "$2"; }

# No key repeat: on a loaded machine a key held between xdotool's press and release repeats.
xset r off || echo "xset failed" >&2; xset q | grep -i "auto repeat" >&2 || true

step "start the program with a fresh home"
start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"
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
      # The paths computed while the document is read may tell what they refused.
      xdotool search --onlyvisible --name "^Mivo$" >/dev/null 2>&1 && answer_messages "open_$try"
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

# type_text TEXT: the characters typed one by one, each by its key name (a blank or a dash given
# to "xdotool key" as itself is no key and is lost).
type_text() {
  local t=$1 k c
  for ((k = 0; k < ${#t}; k++)); do
    c=${t:k:1}
    case "$c" in " ") c=space ;; -) c=minus ;; .) c=period ;; _) c=underscore ;; esac
    xdotool key "$c"; sleep 0.1
  done
}
# click_in WINDOW DX DY: a click at a place of a window, from its top-left corner.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)); sleep 0.15; xdotool click 1; sleep 0.4
}

step "Fraisage > Usinages de trous: the four holes picked in the drawing"
xdotool mousemove $((WX + 190)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.8
xdotool key u
HOLES=$(wait_for "^Percages$" 10) || fail "\"Usinages de trous\" opened no hole dialog"
sleep 1
# "Selection": the dialog hides, the holes are clicked on their top (each circle is two half
# circles: a click takes the circle whole), the middle button ends.
click_in "$HOLES" 176 369; sleep 1
for p in "10 73" "10 13" "110 13" "110 73"; do click_at $p; done
shot holes_picked
xdotool mousemove "$(px 60)" "$(py 40)"; sleep 0.1; xdotool click 2
FILTER=$(wait_for "^Filtre des positions de percages$" 10) || fail "the picked holes gave no position filter"
sleep 0.5
# "Sélectionne Tout", ">>" into the kept positions, OK.
click_in "$FILTER" 66 219; click_in "$FILTER" 604 219
shot holes_positions
click_in "$FILTER" 503 442
gone "^Filtre des positions de percages$" 10 || fail "the position filter stays open"
wait_for "^Percages$" 10 >/dev/null || fail "the hole dialog did not come back"
sleep 0.5

step "the drilling: the installed 6 mm drill found by its name, a Percage cycle 8 deep"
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
shot drilling_cycle
# The tool: "Outil", the name typed in the description filter, Return (the filter at once, the
# dialog stays), the row clicked, "Selectionner".
click_in "$DEF" 135 22; sleep 0.5
click_in "$DEF" 266 432; type_text "Foret HSS-Co D6"; xdotool key Return; sleep 0.8
xdotool search --onlyvisible --name "^Definition d'usinage$" >/dev/null || fail "Return in the tool filter closed the definition"
xdotool search --onlyvisible --name "^Mivo$" >/dev/null && fail "Return in the tool filter raised a message"
click_in "$DEF" 221 450
click_in "$DEF" 273 512
shot drilling_tool
click_in "$DEF" 700 549
gone "^Definition d'usinage$" 10 || fail "the drilling definition stays open: $(xdotool search --onlyvisible --name "^Mivo$" >/dev/null && echo "a message shows")"
sleep 0.5
shot holes_dialog
click_in "$HOLES" 588 520
gone "^Percages$" 10 || fail "the hole dialog stays open"
sleep 1.5
xdotool key --window "$WIN" Escape; sleep 0.3
shot drilled

# The share of path-coloured pixels (the machinings' pink) in the view of a screenshot.
paths_drawn() {
  pixel_share "$1" "660x590+$VIEW_X+$VIEW_Y" "(r>0.7&&g<0.6&&b>0.45)?1:0"
}
# The "Fichier" menu opened by its mnemonic, Alt+F, as the keyboard user opens it, once a click
# on the menu bar's empty end has given the window the keyboard (the X server of the test has
# no window manager to give it back when a dialog closes).
file_menu() {
  xdotool mousemove $((WX + 700)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.3
  xdotool key alt+f; sleep 0.8
}
# The definition dialog "Definition d'usinage" of the sheet's "Ajouter": the places of its
# controls from its top-left corner (its layout: tabs, the cycle combo, the tool list).
DEF_TAB_TOOL="135 23"; DEF_TOOL_ROW0_Y=449; DEF_TOOL_ROW_H=16; DEF_SELECT="273 683"; DEF_OK="708 720"
DEF_CYCLE="228 57"; DEF_CYCLE_CONTOUR="162 177"; DEF_OUTSIDE="117 590"; DEF_LEAD="234 464"; DEF_LEAD_R="667 464"
# pick_tool N: the Nth row (0 first) of the installed tools' list, "Selectionner".
pick_tool() {
  click_in "$DEF" $DEF_TAB_TOOL; sleep 0.5
  click_in "$DEF" 225 $((DEF_TOOL_ROW0_Y + $1 * DEF_TOOL_ROW_H))
  click_in "$DEF" $DEF_SELECT
}
add_definition() {
  # "Ajouter", the first of the buttons under the list, 60 pixels over the sheet's bottom.
  eval "$(xdotool getwindowgeometry --shell "$SHEET")"
  click_in "$SHEET" 53 $((HEIGHT - 60))
  DEF=$(wait_for "^Definition d'usinage$" 10) || fail "\"Ajouter\" opened no definition dialog"
  sleep 1
}

step "Construction de Contours on the pocket's outline: its sheet, a pocket (Escargot) with the 6 mm mill"
xdotool mousemove $((WX + 985)) $((WY + 66)) click 1
sleep 0.5
for p in "60 25" "90 40" "60 55" "30 40"; do click_at $p; done
xdotool mousemove "$(px 60)" "$(py 40)"; sleep 0.1; xdotool click 2
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "the pocket's outline gave no profile sheet"
sleep 2
xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
sleep 0.5
xdotool type 5; sleep 0.3
xdotool key ctrl+Tab; sleep 1
add_definition
pick_tool 4   # "Fraise carbure 3 dents D6"
click_in "$DEF" $DEF_OK
gone "^Definition d'usinage$" 10 || fail "the pocket's definition dialog stays open"
sleep 0.5
shot pocket_sheet
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
gone "finition de contours Utilisateurs$" 20 || fail "the pocket's sheet stays open"
answer_messages pocket
sleep 2
xdotool key --window "$WIN" Escape; sleep 0.5
shot pocket_paths
drawn=$(paths_drawn "$OUT/$(printf "%02d" $N)_pocket_paths.png")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.002) }' || fail "no pocket paths drawn in the view (path pixels $drawn)"

step "Construction de Contours on the outline, by clicks on its four sides"
# The construction bar's first button, at the top of the bar on the window's right edge.
xdotool mousemove $((WX + 985)) $((WY + 66)) click 1
sleep 0.5
for p in "60 0" "120 40" "60 80" "0 40"; do click_at $p; done
shot outline_picked
xdotool mousemove "$(px 60)" "$(py 40)"; sleep 0.1; xdotool click 2
sleep 2
shot outline_contour
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "the contour gave no profile sheet"

step "the sheet: depth 5, then the machining page by Ctrl+Tab"
xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
sleep 0.5
# The sheet opens with the keyboard on the geometry page's first field, "Profondeur".
xdotool type 5; sleep 0.3
shot sheet_geometry
xdotool key ctrl+Tab
sleep 1
shot sheet_machinings
differs "$OUT/$(printf "%02d" $N)_sheet_machinings.png" "$OUT/$(printf "%02d" $N)_sheet_geometry.png" ||
  fail "Ctrl+Tab left the sheet on its geometry page"

step "Ajouter: a pocket (Escargot) with the installed 6 mm flat mill"
add_definition
shot definition_pocket
pick_tool 4   # "Fraise carbure 3 dents D6", the fifth installed tool
shot definition_pocket_tool
click_in "$DEF" $DEF_OK
gone "^Definition d'usinage$" 10 || fail "the pocket's definition dialog stays open"
sleep 0.5

step "Ajouter: an outside contour with a lead, the installed 10 mm flat mill"
add_definition
click_in "$DEF" $DEF_CYCLE; sleep 0.5
click_in "$DEF" $DEF_CYCLE_CONTOUR; sleep 0.5
click_in "$DEF" $DEF_OUTSIDE
click_in "$DEF" $DEF_LEAD
eval "$(xdotool getwindowgeometry --shell "$DEF")"
xdotool mousemove $((X + ${DEF_LEAD_R% *})) $((Y + ${DEF_LEAD_R#* })); xdotool click --repeat 3 1; sleep 0.2; xdotool type 3
shot definition_contour
pick_tool 6   # "Fraise carbure 3 dents D10"
click_in "$DEF" $DEF_OK
gone "^Definition d'usinage$" 10 || fail "the contour's definition dialog stays open"
sleep 0.5
shot sheet_two_machinings

step "OK: the profile and its two machinings, their paths drawn"
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
gone "finition de contours Utilisateurs$" 20 || fail "the sheet stays open"
answer_messages paths
sleep 2
xdotool key --window "$WIN" Escape; sleep 0.5
shot paths
drawn=$(paths_drawn "$OUT/$(printf "%02d" $N)_paths.png")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.01) }' || fail "no paths drawn in the view (path pixels $drawn)"

step "Edition from the tree's popup: the sheet again, with both machinings; Annuler keeps them"
# The tree's rows 17 pixels apart under "Constructions": the drilling, the pocket's profile,
# then the outline's.
xdotool mousemove $((WX + 80)) $((WY + 109)); sleep 0.15; xdotool click 3; sleep 0.8
# "Edition", the popup's first item.
xdotool mousemove $((WX + 125)) $((WY + 119)); sleep 0.15; xdotool click 1
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "\"Edition\" of the profile opened no sheet"
sleep 1
xdotool key ctrl+Tab; sleep 1
shot sheet_edited
eval "$(xdotool getwindowgeometry --shell "$SHEET")"
# The list's first two rows hold text (an empty list is white under its header).
rows=$(convert "$OUT/$(printf "%02d" $N)_sheet_edited.png" -crop "500x30+$((X + 20))+$((Y + 62))" +repage \
       -colorspace Gray -format "%[fx:standard_deviation]" info:)
awk -v d="$rows" 'BEGIN { exit !(d > 0.05) }' || fail "the reopened sheet lists no machinings (spread $rows)"
xdotool mousemove $((X + 50)) $((Y + HEIGHT - 22)); sleep 0.15; xdotool click 1
gone "finition de contours Utilisateurs$" 10 || fail "Annuler left the sheet open"
sleep 1
xdotool key --window "$WIN" Escape; sleep 0.3

step "Fichier > Enregistrer sous: the machined part under a name of its own"
file_menu; xdotool key s
DLG=$(wait_for "^Enregistrer sous$" 10) || fail "no save dialog"
sleep 1
xdotool key ctrl+a; xdotool type "plaque_usinee.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
sleep 1
# The file is written before the title names it: both looked for until they come.
for i in $(seq 1 50); do
  [ -s "$INSTALL/data/plaque_usinee.usi" ] && xdotool getwindowname "$WIN" | grep -q "plaque_usinee" && break
  sleep 0.2
done
[ -s "$INSTALL/data/plaque_usinee.usi" ] || fail "no plaque_usinee.usi in $INSTALL/data"
xdotool getwindowname "$WIN" | grep -q "plaque_usinee" || fail "the title does not name the saved document: $(xdotool getwindowname "$WIN")"

step "Fichier > Quitter"
file_menu; xdotool key q
for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
kill -0 "$PID" 2>/dev/null && fail "the program is still running after Quitter"
wait "$PID" 2>/dev/null || true

step "restart, Fichier > Ouvrir the saved part: the profile and its paths are back"
"$INSTALL/mivo" >"$SCRATCH/mivo_reopen.log" 2>&1 &
PID=$!
WIN=$(wait_for "tornvale V11|Mivo -" 60) || fail "no main window after the restart"
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
  xdotool key --window "$WIN" shift 2>/dev/null || true
  sleep 0.2
done
xdotool search --onlyvisible --name "Restauration" >/dev/null 2>&1 && fail "a clean quit left a file to restore"
sleep 1
open_named plaque_usinee.usi plaque_usinee || true
xdotool getwindowname "$WIN" | grep -q "plaque_usinee" || fail "the title does not name the reopened part"
sleep 2
shot reopened
drawn=$(paths_drawn "$OUT/$(printf "%02d" $N)_reopened.png")
awk -v d="$drawn" 'BEGIN { exit !(d > 0.01) }' || fail "the reopened part shows no paths (path pixels $drawn)"
grep -q "Profil Construit" "$INSTALL/data/plaque_usinee.usi" || fail "the saved part holds no profile"

if [ "${MIVO_ROAD_RS274:-}" = "1" ]; then
  step "Fichier > Execution Post-processeur on the installed Fraiseuse, the NC file through rs274"
  rm -f "$INSTALL/NC_Programs"/*
  # "Fichier", then its item by its letter: E is also "&Enregistrer"'s, so the second E
  # reaches "&Execution Post-processeur" and Return runs it.
  file_menu; xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
  DLG=$(wait_for "^Enregistrer sous$" 10) || fail "the post-processor asked no file name"
  sleep 1; xdotool key Return
  for i in $(seq 1 50); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
  NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
  [ -n "$NC" ] || fail "no NC file in NC_Programs"
  cp "$NC" "$OUT/road.ngc"
  shot post_processed
  # The NC file handed to the desktop's editor (the road's home names the suite's editor).
  if [ -f "$XDG_CONFIG_HOME/mimeapps.list" ]; then
    ED=$(wait_for "^Telvo - $(basename "$NC")" 30) || fail "the NC file $(basename "$NC") reached no editor"
    sleep 1.5
    shot nc_in_editor
    EDPID=$(xdotool getwindowpid "$ED" 2>/dev/null || true)
    [ -n "$EDPID" ] && kill "$EDPID" 2>/dev/null || true
    gone "^Telvo - " 10 || true
  fi
  for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"
  rc=0
  (cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274.out" 2>&1) || rc=$?
  [ "$rc" = 0 ] || fail "rs274 refused the NC file (exit $rc): $(grep -im3 error "$OUT/rs274.out")"
  grep -qi "error" "$OUT/rs274.out" && fail "rs274: $(grep -im3 error "$OUT/rs274.out")"
  grep -q "PROGRAM_END\|STRAIGHT_FEED" "$OUT/rs274.out" || fail "rs274 read no motion"
  # The drilling, saved and read back with the part: the installed drill (pocket 36) called,
  # then a feed to the depth 8 at each hole.
  grep -q "CHANGE_TOOL(36)" "$OUT/rs274.out" || fail "rs274 saw no change to the drill (T36)"
  for h in "10.0000, 70.0000" "10.0000, 10.0000" "110.0000, 10.0000" "110.0000, 70.0000"; do
    grep -q "STRAIGHT_FEED($h, -8.0000" "$OUT/rs274.out" || fail "rs274 saw no drilling at ($h) to Z-8"
  done
fi

# The second part of the road on a machined document, in a new session of the program: the
# first one ends by "Quitter".
file_menu; xdotool key q
for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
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
# watch_play FIRST NEXT [CROP]: while the play runs (plain pauses: the program never settles
# then), NEXT is taken again until it differs from FIRST (and so does its CROP), for 20 s at most.
watch_play() {
  local i
  MIVO_SETTLE=0
  for i in $(seq 1 80); do
    sleep 0.25
    import -window root "$2"
    differs "$1" "$2" || continue
    [ -z "${3:-}" ] && break
    convert "$1" -crop "$3" +repage "$SCRATCH/crop1.miff"
    convert "$2" -crop "$3" +repage "$SCRATCH/crop2.miff"
    differs "$SCRATCH/crop1.miff" "$SCRATCH/crop2.miff" && break
  done
  MIVO_SETTLE=1
}
xdotool mousemove $((WX + 600)) $((WY + 400))
xdotool key --window "$WIN" Return
MIVO_SETTLE=0 sleep 0.3
import -window root "$SCRATCH/play1.miff"
watch_play "$SCRATCH/play1.miff" "$SCRATCH/play2.miff" "$STATUS"
keep "$SCRATCH/play2.miff" simulation_midway
differs "$SCRATCH/play1.miff" "$SCRATCH/play2.miff" || fail "the view stays the same while the play runs"
# The status bar's coordinates pane follows the tool.
convert "$SCRATCH/play1.miff" -crop "$STATUS" +repage "$SCRATCH/status1.miff"
convert "$SCRATCH/play2.miff" -crop "$STATUS" +repage "$SCRATCH/status2.miff"
differs "$SCRATCH/status1.miff" "$SCRATCH/status2.miff" || fail "the status bar's coordinates stand still while the tool moves"
# The simulation bar, on a line of its own under the standard bar (the 1000-pixel window has no
# room for it beside the view bar): "Pause" (29100), "Lecture Avant" (29101) and "Rapide Fin
# élément" (29106), then the speed slider (range 0 to 40, at 10) in its 80-pixel place.
SIM_PAUSE_X=$((WX + 104)); SIM_PLAY_X=$((WX + 130)); SIM_STEP_X=$((WX + 157)); SIM_BAR_Y=$((WY + 60))
SIM_SLIDER_LEFT=$((WX + 271)); SIM_SLIDER_RIGHT=$((WX + 348))
# drag_slider FROM TO: the slider's knob taken at x FROM and let go at x TO.
drag_slider() {
  xdotool mousemove "$1" $SIM_BAR_Y; sleep 0.15; xdotool mousedown 1; sleep 0.15
  xdotool mousemove $(( ($1 + $2) / 2 )) $SIM_BAR_Y; sleep 0.1; xdotool mousemove "$2" $SIM_BAR_Y; sleep 0.15
  xdotool mouseup 1; sleep 0.3
  xdotool mousemove $((WX + 600)) $((WY + 400)); sleep 0.2
}
step "Pause: the tool stands still"
# The play from its start again (29112, the bar's first button; a loaded machine may have
# played the contour to its end meanwhile), then "Lecture Avant" and at once "Pause", while the
# tool is still on its way down (no wait for the program before the press: it works until the
# play ends); once paused the program settles.
xdotool mousemove $((WX + 23)) $SIM_BAR_Y; sleep 0.15; xdotool click 1; sleep 0.5
xdotool mousemove $SIM_PLAY_X $SIM_BAR_Y; sleep 0.15; xdotool click 1
xdotool mousemove $SIM_PAUSE_X $SIM_BAR_Y; MIVO_SETTLE=0 sleep 0.3; xdotool click 1; sleep 0.6
xdotool mousemove $((WX + 600)) $((WY + 400)); sleep 0.4
import -window root "$SCRATCH/pause1.miff"; sleep 0.5; import -window root "$SCRATCH/pause2.miff"
differs "$SCRATCH/pause1.miff" "$SCRATCH/pause2.miff" && fail "the view still changes after Pause"
keep "$SCRATCH/pause2.miff" simulation_paused
step "Rapide Fin élément: one step along the path, the play still paused"
xdotool mousemove $SIM_STEP_X $SIM_BAR_Y; sleep 0.15; xdotool click 1; sleep 0.6
xdotool mousemove $((WX + 600)) $((WY + 400)); sleep 0.4
import -window root "$SCRATCH/step1.miff"
differs "$SCRATCH/pause2.miff" "$SCRATCH/step1.miff" || fail "the step did not move the tool"
keep "$SCRATCH/step1.miff" simulation_stepped
sleep 0.5; import -window root "$SCRATCH/step2.miff"
differs "$SCRATCH/step1.miff" "$SCRATCH/step2.miff" && fail "the play went on after the step"
# "Lecture Avant" goes on to the end (the step may have reached it already).
xdotool mousemove $SIM_PLAY_X $SIM_BAR_Y; sleep 0.15; xdotool click 1; sleep 0.3
xdotool mousemove $((WX + 600)) $((WY + 400)); sleep 0.2
step "the play reaches the end and stops"
for i in $(seq 1 60); do
  import -window root "$SCRATCH/end1.miff"; sleep 0.5; import -window root "$SCRATCH/end2.miff"
  differs "$SCRATCH/end1.miff" "$SCRATCH/end2.miff" || break
done
differs "$SCRATCH/end1.miff" "$SCRATCH/end2.miff" && fail "the play does not end"
shot simulation_end
step "the speed slider: at its left end the playing tool stands still, moved up it goes on"
# The simulation from its start again (29112, the bar's first button); the knob from 10 (a
# quarter of the way) to the left end: speed 0; "Lecture Avant".
xdotool mousemove $((WX + 23)) $SIM_BAR_Y; sleep 0.15; xdotool click 1; sleep 0.5
drag_slider $((SIM_SLIDER_LEFT + 20)) $((SIM_SLIDER_LEFT - 30))
xdotool mousemove $SIM_PLAY_X $SIM_BAR_Y; sleep 0.15; xdotool click 1; sleep 0.3
xdotool mousemove $((WX + 600)) $((WY + 400)); sleep 0.3
import -window root "$SCRATCH/slow1.miff"; sleep 0.6; import -window root "$SCRATCH/slow2.miff"
differs "$SCRATCH/slow1.miff" "$SCRATCH/slow2.miff" && fail "the tool moves with the slider at speed 0"
keep "$SCRATCH/slow2.miff" simulation_slider_stopped
# The knob from the left end to the middle: the play goes on (watched while it runs).
MIVO_SETTLE=0 drag_slider $((SIM_SLIDER_LEFT + 5)) $((SIM_SLIDER_LEFT + 38))
import -window root "$SCRATCH/fast1.miff"
watch_play "$SCRATCH/fast1.miff" "$SCRATCH/fast2.miff"
differs "$SCRATCH/fast1.miff" "$SCRATCH/fast2.miff" || fail "the slider moved up did not start the tool again"
keep "$SCRATCH/fast2.miff" simulation_slider

xdotool key --window "$WIN" Escape
sleep 0.5

if [ "${MIVO_ROAD_PP_STEPS:-}" = "1" ]; then
  step "Fichier > Execution Post-processeur with the document's machine"
  rm -f "$INSTALL/NC_Programs"/*
  # "Fichier", then its item by its letter: E is also "&Enregistrer"'s, so the second E
  # reaches "&Execution Post-processeur" and Return runs it.
  file_menu; xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
  sleep 2
  shot post_processor
  # A file dialog proposing NC_Programs/pp_out: accept it.
  DLG=$(xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do
          [ "$w" != "$WIN" ] && echo "$w"; done | head -1 || true)
  if [ -n "$DLG" ]; then xdotool windowactivate --sync "$DLG" 2>/dev/null || true; xdotool key Return; fi
  for i in $(seq 1 50); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
  NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
  [ -n "$NC" ] || fail "no NC file in NC_Programs"
  cp "$NC" "$OUT/"
  step "the NC file holds the program: its tool calls and its moves"
  # The tool call in the plug-in's own dialect ("TOOL 1") or in RS274NGC ("T1 M06"), as the
  # machine's configuration writes it.
  [ "$(wc -l <"$NC")" -gt 20 ] || fail "the NC file $NC is nearly empty"
  grep -qE "^TOOL 1|(^|[ ])T1 M0?6" "$NC" || fail "the NC file has no tool call: $(head -5 "$NC")"
  grep -q "^END PROGRAMME\|^M30\|^%" "$NC" || fail "the NC file has no program end: $(tail -3 "$NC")"
  xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do
    [ "$w" != "$WIN" ] && xdotool windowclose "$w" 2>/dev/null; done || true
fi

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do echo "window: $(xdotool getwindowname "$w")"; done
[ -n "${MIVO_ROAD_HOLD:-}" ] && sleep "$MIVO_ROAD_HOLD"
true

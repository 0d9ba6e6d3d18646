#!/usr/bin/env bash
# The long computations in the real program, through its window: a document made by the helper
# holds a hemisphere of facets swept with a V cutter, a line of text V-carved and 1 000 holes in
# a random order, none of their machinings with a path. Opened on the command line, Mivo
# computes the sweep and the V-carving as it reads it; then "Edition" of the hole set from the
# tree's popup, the sort options' "Tri optimal" with a "Durée maximum" of 5 s, "Trier", OK, and
# "Fichier > Enregistrer sous". Checks:
# - the saved sweep and V-carving are, element by element, those the library computes from the
#   fixture (the helper reading it computes them);
# - the saved holes are the fixture's, each once, in an order at least 10 % shorter than the
#   nearest-neighbour order from the first hole and not the fixture's own;
# - the saved document, opened in a new session and saved under another name, gives the same
#   paths and the same file (its preview aside).
# Screenshots go to OUT.
#   mivo_long_computations_test.sh MIVO REPO SPEEDCHECK OUT
set -euo pipefail
MIVO=$1
REPO=$2
CHECK=$3
OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.txt "$OUT"/*.log

make_installation opengl
export MIVO_MACHINES="$INSTALL/bin/conf/machines.mch"
FIXTURE="$INSTALL/bin/data/calculs.usi"
"$CHECK" make "$FIXTURE" 2>/dev/null
"$CHECK" dump "$FIXTURE" "$OUT/library.txt" 2>/dev/null
export OUT FIXTURE

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
source "'"$HERE"'/steps_core.sh"
shot() { import -window root "$OUT/$1.png" 2>/dev/null || true; }
fail() { shot failed; echo "$*" >&2; for l in "$SCRATCH"/mivo*.log; do tail -20 "$l" >&2; cp "$l" "$OUT/"; done; exit 1; }
# shown TITLE SECONDS: the id of the first visible window whose name matches TITLE.
shown() { wait_for "$@"; }
# save_as WINDOW NAME: "Fichier > Enregistrer sous" (Alt+F, S), the name typed, Return.
save_as() {
  click_in "$1" 700 8
  xdotool key alt+f; sleep 0.8; xdotool key s
  local dlg
  dlg=$(shown "^Enregistrer sous$" 20) || fail "no save dialog"
  sleep 1
  xdotool windowactivate --sync "$dlg" 2>/dev/null || true
  xdotool key ctrl+a; xdotool type --delay 30 "$2"; sleep 0.5; xdotool key Return
  gone "^Enregistrer sous$" 20 || fail "the save dialog stays"
  local i
  for i in $(seq 1 50); do xdotool getwindowname "$1" | grep -q "^$2 " && return 0; sleep 0.2; done
  fail "the title does not name $2: $(xdotool getwindowname "$1")"
}
quit() {
  click_in "$1" 700 8
  xdotool key alt+f; sleep 0.8; xdotool key q
  local i
  for i in $(seq 1 100); do kill -0 "$2" 2>/dev/null || return 0; sleep 0.2; done
  fail "the program is still running after Quitter"
}

# 1. The fixture opened: the sweep and the V-carving computed as it is read.
"$INSTALL/bin/mivo" "$FIXTURE" >"$SCRATCH/mivo1.log" 2>&1 &
PID=$!
WIN=$(shown "calculs.usi" 120) || fail "no main window naming calculs.usi"
close_splash "$WIN"
sleep 1
shot 01_opened
# 2. The hole set ("Usinage de trous", the third shape of the tree) edited from its popup.
click_in "$WIN" 120 110
xdotool click 3; sleep 1
shot 02_tree_popup
click_in "$WIN" 165 120
DLG=$(shown "^Percages$" 20) || fail "\"Edition\" of the hole set opened no hole dialog"
sleep 1
shot 03_hole_dialog
# 3. The sort options, dropped from the arrow of "Trier": "Tri optimal", 5 s, OK.
click_in "$DLG" 676 343; sleep 1
click_in "$DLG" 623 498
click_in "$DLG" 770 525; xdotool key ctrl+a; xdotool key 5; sleep 0.3
shot 04_sort_options
click_in "$DLG" 689 580; sleep 0.5
# 4. "Trier": the progress in the button while the optimiser runs, then the order.
click_in "$DLG" 637 343
sleep 1.5
shot 05_sorting
sleep 9
shot 06_sorted
click_in "$DLG" 589 520
gone "^Percages$" 20 || fail "the hole dialog stays open"
sleep 2
shot 07_ordered
save_as "$WIN" calcule.usi
quit "$WIN" $PID
# 5. A new session: the saved document opened and saved under another name.
"$INSTALL/bin/mivo" "$INSTALL/bin/data/calcule.usi" >"$SCRATCH/mivo2.log" 2>&1 &
PID=$!
WIN=$(shown "calcule.usi" 120) || fail "no main window naming calcule.usi"
close_splash "$WIN"
sleep 1
shot 08_reopened
save_as "$WIN" relu.usi
quit "$WIN" $PID
'
SAVED="$INSTALL/bin/data/calcule.usi"
AGAIN="$INSTALL/bin/data/relu.usi"
[ -s "$SAVED" ] && [ -s "$AGAIN" ] || { echo "the program saved no document"; exit 1; }
"$CHECK" dump "$SAVED" "$OUT/saved.txt" 2>/dev/null
"$CHECK" dump "$AGAIN" "$OUT/read_back.txt" 2>/dev/null
# The sweep and the V-carving: the lines up to the hole machining's.
upto_holes() { sed -n '1,/^machining Usinage de trous/p' "$1"; }
grep -q "^machining Facettes.* strategy 11 elements [1-9]" "$OUT/saved.txt" || { echo "no sweep path saved"; exit 1; }
grep -q "^machining Gravure.* strategy 16 elements [1-9]" "$OUT/saved.txt" || { echo "no V-carving path saved"; exit 1; }
cmp <(upto_holes "$OUT/library.txt") <(upto_holes "$OUT/saved.txt") ||
  { echo "the saved sweep or V-carving differs from the library's computation"; exit 1; }
"$CHECK" holes "$FIXTURE" "$SAVED" 2>/dev/null | tee "$OUT/holes.txt"
cmp "$OUT/saved.txt" "$OUT/read_back.txt" || { echo "the paths read back differ from those saved"; exit 1; }
cmp <(strip_preview "$SAVED") <(strip_preview "$AGAIN") || { echo "the document saved again differs"; exit 1; }
echo "sweep, V-carving and hole order computed, saved and read back unchanged"

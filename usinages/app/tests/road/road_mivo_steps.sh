#!/usr/bin/env bash
# The steps of road_mivo_test.sh, on its X server. Each step says what it does; a step that
# fails ends the test with its name and a screenshot.
set -euo pipefail
ROAD="ROAD (MIVO)"
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
# bad WHAT: a check that failed. With MIVO_ROAD_KEEP_GOING=1 the road goes on and ends failed
# after its last step (to see every check a build fails), else it ends here.
BAD=0
bad() {
  if [ -n "${MIVO_ROAD_KEEP_GOING:-}" ]; then
    echo "CHECK FAILED at step \"$STEP\": $*" >&2
    import -window root "$OUT/$(printf "%02d" "$N")_failed.png" 2>/dev/null || true
    BAD=$((BAD + 1))
  else
    fail "$@"
  fi
}
alive() { kill -0 "$PID" 2>/dev/null || fail "the program has ended: $(tail -3 "$SCRATCH/mivo.log" | tr '\n' ' ')"; }
at() { xdotool mousemove $((WX + $1)) $((WY + $2)); sleep 0.15; }
# field WINDOW DX DY TEXT: the edit at that place of the window gets the text.
field() { click_in "$1" "$2" "$3"; xdotool key ctrl+a; type_text "$4"; xdotool key Tab; sleep 0.2; }
# The main window's menus: a title, then an item by its place below the title.
menu() { at 700 8; xdotool click 1; sleep 0.3; at "$1" 8; xdotool click 1; sleep 0.8; at "$2" "$3"; xdotool click 1; sleep 0.5; }
file_menu() { at 700 8; xdotool click 1; sleep 0.3; xdotool key alt+f; sleep 0.8; }
# The share of a screenshot's view pixels that a colour test keeps.
share() { pixel_share "$1" "660x590+$((WX + 300))+$((WY + 50))" "$2"; }
PINK="(r>0.7&&g<0.6&&b>0.45)?1:0"
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# open_path PATH: Ctrl+O, the path typed in the file name field, Return; the title names it.
open_path() {
  local path=$1 part=$2
  xdotool windowactivate --sync "$WIN" 2>/dev/null || true
  at 700 8; xdotool click 1; sleep 0.3; at 600 300
  xdotool key --window "$WIN" ctrl+o
  DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
  sleep 1.5
  xdotool windowactivate --sync "$DLG" 2>/dev/null || true
  # The first key opens the completion list, which swallows the key after it: a pause.
  xdotool type "${path:0:1}"; sleep 1.2; type_text "${path:1}"; sleep 0.3
  xdotool key Return
  gone "^Ouvrir$" 10 || fail "the open dialog stays"
  local id k=0
  for i in $(seq 1 50); do
    # The paths computed while the document is read may tell what they refused (a fixed
    # plunge point where the tool may not go down): the box kept and answered.
    if id=$(xdotool search --onlyvisible --name "^Mivo$" 2>/dev/null | head -n 1) && [ -n "$id" ] && [ $k -lt 5 ]; then
      k=$((k + 1))
      import -window root "$OUT/open_${part}_message$k.png" 2>/dev/null || true
      xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
      xdotool key Return; sleep 0.5
      continue
    fi
    xdotool getwindowname "$WIN" | grep -q "$part" && return 0
    sleep 0.2
  done
  fail "the title does not name $part: $(xdotool getwindowname "$WIN")"
}

xset r off || echo "xset failed" >&2

step "start the program with a fresh home"
start_mivo "tornvale V11|Mivo -" "$SCRATCH/mivo.log"

step "Outils > Bd Outils: the database's rows under the tool's parameters"
menu 432 463 28
TOOLS=$(wait_for "^Gestion de la Base de donn" 10) || fail "no tool database dialog"
sleep 1.5
shot tool_database
eval "$(xdotool getwindowgeometry --shell "$TOOLS")"
[ "$HEIGHT" -ge 568 ] || bad "the dialog is $HEIGHT pixels high, below its 568"
# Lines of text, 16 pixels apart, in the lower part of the dialog: the list's rows.
rows=0
for y in $(seq $((Y + HEIGHT * 55 / 100)) 16 $((Y + HEIGHT - 50))); do
  s=$(convert "$(last tool_database)" -crop "560x14+$((X + 30))+$y" +repage -colorspace Gray -format "%[fx:standard_deviation]" info:)
  above "$s" 0.15 && rows=$((rows + 1))
done
[ "$rows" -ge 10 ] || bad "the database list shows $rows lines of text"
click_in "$TOOLS" 40 $((HEIGHT - 22))
gone "^Gestion de la Base de donn" 10 || fail "Annuler left the tool database open"

step "Fichier > Ouvrir the machined part (drilled, pocketed, contoured on the Fraiseuse)"
open_path plaque_machine.usi plaque_machine
sleep 1.5
shot part
# The plate's outline: the box of the view's white lines (120 x 80 millimetres).
BOX=$(pixel_box "$(last part)" "660x590+$((WX + 300))+$((WY + 50))" "(r>0.9&&g>0.9&&b>0.9)?1:0")
read -r BW BH BX BY <<<"$(echo "$BOX" | sed 's/[x+]/ /g')"
[ "$BW" -gt 200 ] && [ "$BH" -gt 100 ] || fail "no outline in the view ($BOX)"
px() { awk -v x="$1" -v b="$BX" -v w="$BW" -v o="$((WX + 300))" 'BEGIN { printf "%d", o + b + x * (w - 1) / 120 }'; }
py() { awk -v y="$1" -v b="$BY" -v h="$BH" -v o="$((WY + 50))" 'BEGIN { printf "%d", o + b + (80 - y) * (h - 1) / 80 }'; }
click_at() { xdotool mousemove "$(px "$1")" "$(py "$2")"; sleep 0.15; xdotool click "${3:-1}"; sleep 0.5; }

step "Simulation of the pocket: the tool and the material it takes away"
# The tree: "Constructions", the hole set, the pocket's profile, the outline's profile (17
# pixels apart); the outline's profile opened shows its pocket "Escargot" below it.
at 11 109; xdotool click 1; sleep 0.5
at 140 126; xdotool click 1; sleep 0.5; xdotool click 3; sleep 0.8
at 193 296; xdotool click 1      # "Simulation", 170 pixels under the row
sleep 1.5
shot simulation_begun
at 600 400; xdotool key --window "$WIN" Return
sleep 3
xdotool key --window "$WIN" space; sleep 0.6
shot simulation_played
before=$(share "$(last simulation_begun)" "$PINK")
played=$(share "$(last simulation_played)" "$PINK")
# Footprints fill the band the tool swept; paths alone are lines.
above "$played" 0.05 && above "$played" "$(awk -v b="$before" 'BEGIN { print 3 * b }')" ||
  bad "no material taken away shows (path pixels $before at the start, $played after playing)"
green=$(share "$(last simulation_played)" "(g>0.9&&r<0.7&&b<0.7)?1:0")
above "$green" 0 || bad "no tool drawn"

step "Supprimer (Delete, the tree's key) on the machining being played: the simulation ends, the program goes on"
if [ -z "${MIVO_ROAD_SKIP_DELETE:-}" ]; then
  xdotool key --window "$WIN" Return; sleep 1
  xdotool key --window "$WIN" Delete; sleep 2
  alive
  shot deleted_while_playing
  xdotool key --window "$WIN" shift+Delete; sleep 1     # "Reprendre": the machining is back
  alive
else
  at 437 63; xdotool click 1; sleep 1                    # the simulation bar's "Arrêt"
fi

step "Fraisage > Usinages de trous: circles under the pocket's passes, clicked where the half circles meet"
at 700 8; xdotool click 1; sleep 0.3; at 190 8; xdotool click 1; sleep 0.8; xdotool key u
HOLES=$(wait_for "^Percages$" 10) || fail "\"Usinages de trous\" opened no hole dialog"
sleep 1
click_in "$HOLES" 176 369; sleep 1      # "Selection": the dialog hides
# Two holes on their top, where the pocket's outer pass runs over them; two on their side,
# where the DXF's two half circles meet.
click_at 10 73; click_at 110 73; click_at 13 10; click_at 113 10
shot holes_picked
xdotool mousemove "$(px 60)" "$(py 40)"; sleep 0.1; xdotool click 2
if ! FILTER=$(wait_for "^Filtre des positions de percages$" 10); then
  bad "the middle button did not end the hole pick"
  xdotool click 2
  FILTER=$(wait_for "^Filtre des positions de percages$" 10) || fail "the hole pick does not end"
fi
sleep 0.5
shot holes_filter
eval "$(xdotool getwindowgeometry --shell "$FILTER")"
[ "$X" -ge "$WX" ] && [ "$Y" -ge "$WY" ] && [ $((X + WIDTH)) -le $((WX + WW)) ] && [ $((Y + HEIGHT)) -le $((WY + WH)) ] ||
  bad "the filter window ($X,$Y ${WIDTH}x$HEIGHT) is not inside the main window (${WW}x$WH)"
# Every pick is a whole circle: four rows of the found list (the filter lists one row a hole).
found=0
for y in $(seq 0 3); do
  s=$(convert "$(last holes_filter)" -crop "400x10+$((X + 30))+$((Y + 73 + 14 * y))" +repage -colorspace Gray \
      -format "%[fx:standard_deviation]" info:)
  above "$s" 0.1 && found=$((found + 1))
done
[ "$found" = 4 ] || bad "the filter lists $found holes of the four picked"
click_in "$FILTER" 589 442                 # "Annuler"
gone "^Filtre des positions de percages$" 10 || fail "the filter stays open"
HOLES=$(wait_for "^Percages$" 10) || fail "the hole dialog did not come back"
click_in "$HOLES" 674 520                  # "Annuler"
gone "^Percages$" 10 || fail "the hole dialog stays open"

step "Outils > Bd Machines: the Defonceuse made active, the change of tools said"
menu 432 473 47
BANK=$(wait_for "^Gestion Base de Donn" 10) || fail "no machine database dialog"
sleep 1
click_in "$BANK" 109 504; click_in "$BANK" 66 587    # the Defonceuse's row, "Activer"
shot machines
click_in "$BANK" 547 626                             # OK
gone "^Gestion Base de Donn" 10 || fail "the machine database stays open"
if SAID=$(wait_for "^Mivo$" 10); then
  # The paths computed again may first tell, in a box of their own, what they refused (the
  # part's fixed plunge points): each box kept and answered, the tools' one among them.
  k=0
  while [ -n "$SAID" ] && [ $k -lt 3 ]; do
    k=$((k + 1))
    sleep 0.5
    shot "machine_changed$([ $k -gt 1 ] && echo "_$k")"
    xdotool windowactivate --sync "$SAID" 2>/dev/null || true
    xdotool key Return
    for i in $(seq 1 50); do
      xdotool search --onlyvisible --name "^Mivo$" 2>/dev/null | grep -qx "$SAID" || break
      sleep 0.2
    done
    xdotool search --onlyvisible --name "^Mivo$" 2>/dev/null | grep -qx "$SAID" && fail "the message stays"
    SAID=$(wait_for "^Mivo$" 3 || true)
  done
  gone "^Mivo$" 10 || fail "the message stays"
else
  bad "the change of machine said nothing about the tools"
fi

step "Fichier > Execution Post-processeur again: the tools called are the Defonceuse's"
rm -f "$INSTALL/NC_Programs"/*
file_menu; xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
DLG=$(wait_for "^Enregistrer sous$" 20) || fail "the post-processor asked no file name"
sleep 1; xdotool key Return
for i in $(seq 1 50); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
[ -n "$NC" ] || fail "no NC file in NC_Programs"
cp "$NC" "$OUT/"
TLS="$INSTALL/conf/outils_defonceuse.tls"
# "T3 (FRAISE ...)" in the program; the tool file's pocket numbers and descriptions, compared
# in capitals without their accented letters.
plain() { LC_ALL=C tr -d '\200-\377' | LC_ALL=C tr '[:lower:]' '[:upper:]'; }
milling=0
while read -r t desc; do
  file_desc=$(LC_ALL=C grep -a -B1 "poc_num=\"$t\"" "$TLS" | LC_ALL=C sed -n 's/.*description="\([^"]*\)".*/\1/p' | head -1 || true)
  if [ -n "$file_desc" ] && [ "$(echo "$file_desc" | plain)" = "$(echo "$desc" | plain)" ]; then
    case "$desc" in FRAISE*) milling=$((milling + 1)) ;; esac
    continue
  fi
  # Only the D6 drill, which the Defonceuse does not have (the message named it), stays.
  [ "$t" = 36 ] && ! LC_ALL=C grep -a -q 'Family="0", type="1".*D6"' "$TLS" && continue
  bad "T$t ($desc) is not a tool of the Defonceuse's file"
done < <(LC_ALL=C grep -a -o "T[0-9][0-9]* ([^)]*)" "$NC" | LC_ALL=C sed 's/^T\([0-9]*\) (\(.*\))$/\1 \2/' || true)
[ "$milling" -ge 2 ] || bad "the program calls $milling of the Defonceuse's mills"

step "Fraisage > Pignons, type Chaines à rouleaux: OK makes the sprocket"
menu 190 214 107
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "no gear sheet"
sleep 1
click_in "$SHEET" 403 55; sleep 0.5; xdotool key Down Down Return; sleep 0.8
field "$SHEET" 161 82 20
field "$SHEET" 363 82 12.7     # "Pas de la chaine", where "Module" was
shot sprocket
click_in "$SHEET" 643 359       # OK
if ! gone "finition de contours Utilisateurs$" 10; then
  bad "OK leaves the roller-chain sheet open"
  click_in "$SHEET" 50 359      # "Annuler"
  gone "finition de contours Utilisateurs$" 10 || fail "the roller-chain sheet stays open"
fi
alive

step "Fraisage > Oblong circulaire with an outer radius below the inner one: OK refuses"
menu 190 236 188
SHEET=$(wait_for "finition de contours Utilisateurs$" 10) || fail "no oblong slot sheet"
sleep 1
field "$SHEET" 52 56 10; field "$SHEET" 139 161 20; field "$SHEET" 188 202 90; field "$SHEET" 512 117 5
click_in "$SHEET" 595 321       # OK
if SAID=$(wait_for "^Mivo$" 10); then
  shot slot_refused
  xdotool key Return
  gone "^Mivo$" 10 || fail "the message stays"
  xdotool search --onlyvisible --name "finition de contours Utilisateurs$" >/dev/null || fail "the sheet closed"
  click_in "$SHEET" 42 321        # "Annuler"
  gone "finition de contours Utilisateurs$" 10 || fail "Annuler leaves the sheet open"
else
  bad "OK took a slot whose outline crosses itself"
fi
alive

step "Fichier > Nouveau: the new document starts at its own zoom, its origin in the view's middle"
at 700 8; xdotool click 1; sleep 0.3; xdotool key ctrl+n
ASK=$(wait_for "^Mivo$" 10) || fail "no question about the changes"
click_in "$ASK" 200 60          # "Non"
for i in $(seq 1 50); do xdotool getwindowname "$WIN" | grep -q "new.usi" && break; sleep 0.2; done
sleep 1
shot new_document
# The origin's yellow mark within 30 pixels of the view's middle.
yellow=$(pixel_share "$(last new_document)" "60x60+$((WX + 600))+$((WY + 318))" "(r>0.8&&g>0.8&&b<0.3)?1:0")
above "$yellow" 0.01 || bad "the new document's origin is not in the view's middle (yellow $yellow)"

step "Fichier > Ouvrir a drawing of a package's folder, Enregistrer sous: proposed in the data folder"
open_path "$SCRATCH/usr/share/mivo-demo/plaque_demo.dxf" plaque_demo
sleep 1
file_menu; xdotool key s
DLG=$(wait_for "^Enregistrer sous$" 10) || fail "no save dialog"
sleep 1; shot save_as; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
for i in $(seq 1 25); do [ -s "$INSTALL/data/plaque_demo.usi" ] && break; sleep 0.2; done
[ -s "$INSTALL/data/plaque_demo.usi" ] || bad "the document was not saved in the data folder ($(ls "$SCRATCH/usr/share/mivo-demo"))"
[ ! -e "$SCRATCH/usr/share/mivo-demo/plaque_demo.usi" ] || bad "the document went into the package's folder"

step "Fichier > Quitter"
file_menu; xdotool key q
for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
kill -0 "$PID" 2>/dev/null && fail "the program is still running after Quitter"
wait "$PID" 2>/dev/null || true
[ "$BAD" = 0 ] || { echo "$BAD checks failed" >&2; exit 1; }

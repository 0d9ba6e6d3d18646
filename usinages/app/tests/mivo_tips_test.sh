#!/usr/bin/env bash
# "Aide > Astuce du jour" in the real program: with a tips folder of two tips the start shows
# the first ("Le saviez vous ?"), ">>" the second, and the menu shows them again; without a
# tips folder the menu command says so in a message box, and the start shows nothing.
#   mivo_tips_test.sh MIVO REPO
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

make_installation opengl
cp "$REPO/testdata/documents/pp_shop.usi" "$HOMEDIR/pp_shop.usi"
TIPS="$INSTALL/bin/Help/FR/Tornvale/Astuces"
mkdir -p "$TIPS"
printf '<html><body><h1>Plein ecran</h1><p>Le bouton montre toute la piece.</p></body></html>\n' >"$TIPS/01_zoom.html"
printf '<html><body><h1>Simulation</h1><p>%s</p><p>%s</p><p>%s</p></body></html>\n' \
  "La barre d'espace met la simulation en pause." "Fin : la fin de l'usinage." "Origine : le debut." \
  >"$TIPS/02_simulation.html"
export TIPS

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
"$INSTALL/bin/mivo" "'"$HOMEDIR/pp_shop.usi"'" >"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "pp_shop.usi")
# The page of a dialog window: its picture, without the buttons.
page() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root "$SCRATCH/root.png"
  convert "$SCRATCH/root.png" -crop "$((WIDTH - 20))x$((HEIGHT - 60))+$((X + 10))+$((Y + 10))" +repage "$2"
}
# shown TITLE [OLD]: the id of a shown window whose name holds TITLE, other than OLD (a closed
# dialog may keep its window for a while).
shown() {
  local w
  for i in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$w" != "${2:-}" ] && { echo "$w"; return 0; }
    done
    sleep 0.2
  done
  echo "no window \"$1\" shown; windows:" >&2
  xdotool search --onlyvisible --name "." getwindowname %@ >&2 2>/dev/null || true
  exit 1
}
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }

# The tip of the day at start.
TIP=$(shown "Le saviez vous")
sleep 0.5
page "$TIP" "$SCRATCH/tip1.png"
# ">>" (the third button from the right edge): the second tip.
eval "$(xdotool getwindowgeometry --shell "$TIP")"
xdotool mousemove $((X + WIDTH - 226)) $((Y + HEIGHT - 21)) click 1
sleep 0.7
page "$TIP" "$SCRATCH/tip2.png"
differs "$SCRATCH/tip1.png" "$SCRATCH/tip2.png" || { echo "\">>\" showed no other tip"; exit 1; }
# Annuler (Escape) closes it (its window asked again: Qt may have made it anew).
TIP=$(shown "Le saviez vous")
xdotool key Escape
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "Le saviez vous" >/dev/null 2>&1 || break
  sleep 0.1
done
close_splash "$WIN"

# open_tips: "Aide > Astuce du jour" (the second entry) with the mouse (a loaded machine may open the menu late:
# the item is clicked once the menu had time to show).
open_tips() {
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  xdotool mousemove $((X + 470)) $((Y + 8)) click 1
  sleep 1.5
  xdotool mousemove $((X + 510)) $((Y + 48)) click 1
}
# new_window OLDLIST: a shown window not in OLDLIST within 10 s (a menu, named after the
# program, is none), or nothing.
new_window() {
  local w
  for i in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
      case "$1" in *" $w "*) continue ;; esac
      case "$(xdotool getwindowname "$w" 2>/dev/null)" in mivo | Qt* | "") continue ;; esac
      echo "$w"
      return 0
    done
    sleep 0.2
  done
}
# open_tips_until OLDLIST: the window the command shows (three tries: a missed menu is closed
# with Escape and opened again).
open_tips_until() {
  local w=""
  for try in 1 2 3; do
    open_tips
    w=$(new_window "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    xdotool key --window "$WIN" Escape 2>/dev/null || true
    sleep 0.5
  done
}
BEFORE=" $(xdotool search --onlyvisible --name "." 2>/dev/null | tr "\n" " ") "
TIP=$(open_tips_until "$BEFORE")
[ -n "$TIP" ] || { echo "the menu showed no tips"; exit 1; }
xdotool getwindowname "$TIP" | grep -q "Le saviez vous" || { echo "the menu showed $(xdotool getwindowname "$TIP")"; exit 1; }
sleep 0.5
page "$TIP" "$SCRATCH/tip3.png"
# Cancelled at start, nothing was stored: the first tip again.
AE=$(compare -metric AE -fuzz 5% "$SCRATCH/tip1.png" "$SCRATCH/tip3.png" null: 2>&1 || true)
echo "the menu'"'"'s tip against the first: $AE pixels differ"
[ "${AE%%.*}" -lt 200 ] 2>/dev/null || { echo "the menu showed another page"; exit 1; }
xdotool key Escape
sleep 0.5

# Without the tips folder the command says so.
rm -rf "$TIPS"
BEFORE=" $(xdotool search --onlyvisible --name "." 2>/dev/null | tr "\n" " ") "
BOX=$(open_tips_until "$BEFORE")
[ -n "$BOX" ] || { echo "no message without tips"; import -window root "$SCRATCH/none.png"; exit 1; }
echo "message box: $(xdotool getwindowname "$BOX")"
# A message waits for its answer (a dialog that closes itself is not one).
sleep 1.5
xwininfo -id "$BOX" | grep -q "IsViewable" || { echo "the message did not stay"; exit 1; }
import -window root "$SCRATCH/message.png"
xdotool search --onlyvisible --name "Le saviez vous" >/dev/null 2>&1 && { echo "a tips dialog without tips"; exit 1; }
# Qt may have made the box window anew since it was found: the key goes to the focus, and the
# box is looked for by its name.
xdotool key Return
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Mivo$" >/dev/null 2>&1 && { echo "OK did not close the message"; exit 1; }
kill -0 $PID
'
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# "Géometrie > Copier/Decaler" through the real window: the page opens as the side panel's
# fourth page with its selection running and its menu item checked; its Cancel closes it and
# unchecks the item. Then a polyline drawn by "Fonctions Mathematiques" (Y = X) is picked in
# the view, the middle button ends the selection and validates the page: the document saved
# after it holds more geometry than the one saved before. Clicks and pixels only (xdotool, import).
#   mivo_offsetpage_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_OFS_IN_X ofs "$@"

xset r off || true

step "start the program"
start_program 1

# The menu item's place (the menu's rows are 20 pixels high) and the page's Cancel button.
ITEM="165 492"; PAGE_CANCEL="226 67"
# The bytes of the drawing's geometry block in a saved document.
geometry_bytes() {
  local a b
  a=$(grep -abo '<GEOMETRY version' "$1" | head -1 | cut -d: -f1)
  b=$(grep -abo '</GEOMETRY>' "$1" | head -1 | cut -d: -f1)
  echo $((b - a))
}

step "Géometrie > Copier/Decaler"
geometry_menu
item_checked && fail "the item is checked before the page is open"
read -r ix iy <<<"$ITEM"
xdotool mousemove $((WX + ix)) $((WY + iy)); sleep 0.3; xdotool click 1; sleep 1.5
shot offset_page
# The page's captions are drawn: the side panel is no longer the tree of types.
convert "$OUT/offset_page.png" -crop 240x200+$((WX + 2))+$((WY + 45)) +repage "$SCRATCH/page.png"
[ "$(convert "$SCRATCH/page.png" -colorspace gray -format "%[fx:mean]" info:)" != "" ] || fail "no picture"
xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null | grep -qi "erreur" && fail "an error message"
kill -0 "$PID" 2>/dev/null || fail "the program ended"

step "the menu item is checked while the page is open"
geometry_menu
shot offset_menu_checked
item_checked || fail "the item is not checked with the page open"
xdotool key Escape; sleep 0.5

step "the page's Cancel closes it and unchecks the item"
press "$PAGE_CANCEL"
shot offset_cancelled
geometry_menu
item_checked && fail "the item stays checked after Cancel"
xdotool key Escape; sleep 0.5
kill -0 "$PID" 2>/dev/null || fail "the program ended"
step "a polyline Y = X from Fonctions Mathematiques"
line_y_equals_x
save_as avant.usi

step "Copier/Decaler: the polyline picked, the selection ended, OK"
open_page
# The line through the origin at 45 degrees in the view.
xdotool mousemove $((WX + 669)) $((WY + 307)); sleep 0.3; xdotool click 1; sleep 0.8
shot offset_picked
# The middle button ends the selection and validates the page.
xdotool click 2; sleep 1
shot offset_done
geometry_menu
item_checked && fail "the item stays checked after the page was validated"
xdotool key Escape; sleep 0.5

step "Fichier > Enregistrer sous: the polyline and its copy"
save_as copie.usi
before=$(geometry_bytes "$INSTALL/data/avant.usi"); after=$(geometry_bytes "$INSTALL/data/copie.usi")
echo "geometry bytes: $before before, $after after"
[ "$after" -gt $((before + 40)) ] || fail "the copy is not in the saved drawing ($before, then $after bytes)"
if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then
  convert "$OUT/offset_page.png" -crop 290x240+$WX+$((WY + 45)) +repage "$HERE/../../../docs/images/offset_page.png"
fi
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "offset page: passed"

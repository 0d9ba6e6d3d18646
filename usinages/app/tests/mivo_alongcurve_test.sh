#!/usr/bin/env bash
# "Géometrie > Points sur courbes" through the real window: the page opens as the side panel's
# fourth page with its selection running and its menu item checked; its Cancel closes it and
# unchecks the item. Then a polyline drawn by "Fonctions Mathematiques" (Y = X) is picked in
# the view, the middle button ends the selection and the points are previewed; the page's OK
# adds them: the document saved after it holds point records it did not hold before. Clicks and
# pixels only (xdotool, import).
#   mivo_alongcurve_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_ALONG_IN_X along "$@"

xset r off || true

step "start the program"
start_program 1

# The menu item's place (one row above "Copier/Decaler") and the page's OK and Cancel buttons.
ITEM="165 472"; PAGE_CANCEL="226 67"; PAGE_OK="${MIVO_ALONG_OK:-266 67}"
points_in() { grep -c '^POINT DEFINITION' "$1" || true; }

step "Géometrie > Points sur courbes"
geometry_menu
item_checked && fail "the item is checked before the page is open"
xdotool key Escape; sleep 0.5
open_page
shot along_page
xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null | grep -qi "erreur" && fail "an error message"
kill -0 "$PID" 2>/dev/null || fail "the program ended"

step "the menu item is checked while the page is open"
geometry_menu
shot along_menu_checked
item_checked || fail "the item is not checked with the page open"
xdotool key Escape; sleep 0.5

step "the page's Cancel closes it and unchecks the item"
press "$PAGE_CANCEL"
shot along_cancelled
geometry_menu
item_checked && fail "the item stays checked after Cancel"
xdotool key Escape; sleep 0.5

step "a polyline Y = X from Fonctions Mathematiques"
line_y_equals_x
save_as avant.usi
[ "$(points_in "$INSTALL/data/avant.usi")" = 0 ] || fail "points before the page was used"

step "Affichage > Plein ecran: the whole line in the view"
menu alt+a; xdotool key p; sleep 1

step "Points sur courbes: the polyline picked, the selection ended, the points previewed"
open_page
# The middle of the view is the middle of the line.
xdotool mousemove $((WX + 629)) $((WY + 347)); sleep 0.3; xdotool click 1; sleep 0.8
xdotool click 2; sleep 1.5
shot along_points
geometry_menu
item_checked || fail "the item is not checked after the selection"
xdotool key Escape; sleep 0.5

step "the page's OK adds the points"
press "$PAGE_OK"
shot along_done
geometry_menu
item_checked && fail "the item stays checked after OK"
xdotool key Escape; sleep 0.5
xdotool getwindowname "$WIN" | grep -q '\*' || fail "the document is not marked modified"

step "Fichier > Enregistrer sous: the points in the drawing"
save_as points.usi
n=$(points_in "$INSTALL/data/points.usi")
echo "point records: $n"
[ "$n" -ge 3 ] || fail "the points are not in the saved drawing ($n)"
if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then
  convert "$OUT/along_points.png" -crop 970x650+$WX+$WY +repage "$HERE/../../../docs/images/along_curve_page.png"
fi
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "points along curves page: passed"

#!/usr/bin/env bash
# "Géometrie > Création/Edition Textes" through the real window: the page opens as the side
# panel's fourth page with its menu item checked and the focus in its text box; the text typed
# is drawn in the view at each key; OK adds it and unchecks the item; the text opened again by
# a double click in the view is changed and OK records the change: the documents saved hold one
# text, first "MIVO" then "MIVO2". Keys, clicks and pixels only (xdotool, import).
#   mivo_textpage_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_TEXT_IN_X text "$@"

xset r off || true

step "start the program"
start_program 1

# The menu item's place (the menu's rows are 20 pixels high, a separator 2) and the page's OK.
ITEM="185 716"; PAGE_OK="266 67"; VIEW_MIDDLE="629 347"
texts_in() { grep -c '^<text definition' "$1" || true; }
# The share of the view's pixels that differ between two pictures.
view_change() {
  convert "$1" -crop 670x590+$((WX + 295))+$((WY + 52)) +repage "$SCRATCH/a.png"
  convert "$2" -crop 670x590+$((WX + 295))+$((WY + 52)) +repage "$SCRATCH/b.png"
  compare -metric AE -fuzz 10% "$SCRATCH/a.png" "$SCRATCH/b.png" null: 2>&1 | cut -d' ' -f1 || true
}

step "Géometrie > Création/Edition Textes"
geometry_menu
item_checked && fail "the item is checked before the page is open"
xdotool key Escape; sleep 0.5
open_page
shot text_page
kill -0 "$PID" 2>/dev/null || fail "the program ended"

step "the text typed is drawn at each key"
xdotool key M; sleep 0.8
shot text_one_key
n=$(view_change "$OUT/text_page.png" "$OUT/text_one_key.png")
echo "pixels changed by one key: $n"
[ "${n%.*}" -gt 30 ] || fail "the first letter is not drawn in the view ($n pixels)"
type_text IVO; sleep 0.8
shot text_typed
n=$(view_change "$OUT/text_one_key.png" "$OUT/text_typed.png")
echo "pixels changed by three more keys: $n"
[ "${n%.*}" -gt 30 ] || fail "the next letters are not drawn ($n pixels)"

if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then
  convert "$OUT/text_typed.png" -crop 970x650+$WX+$WY +repage "$HERE/../../../docs/images/text_page.png"
fi

step "the menu item is checked while the page is open"
geometry_menu
item_checked || fail "the item is not checked with the page open"
xdotool key Escape; sleep 0.5

step "OK adds the text"
press "$PAGE_OK"
shot text_added
geometry_menu
item_checked && fail "the item stays checked after OK"
xdotool key Escape; sleep 0.5
save_as texte.usi
[ "$(texts_in "$INSTALL/data/texte.usi")" = 1 ] || fail "not one text in the saved drawing"
grep -q 'MIVO' "$INSTALL/data/texte.usi" || fail "the text's string is not saved"

step "the text opened by a double click, changed, OK"
menu alt+a; xdotool key p; sleep 1
open_page
read -r vx vy <<<"$VIEW_MIDDLE"
xdotool mousemove $((WX + vx)) $((WY + vy)); sleep 0.5
xdotool mousemove $((WX + vx + 1)) $((WY + vy)); sleep 0.5
xdotool click --repeat 2 --delay 80 1; sleep 1
shot text_opened
# Into the page's text box (the page's grid holds three rows: the box lies below the middle of
# the page), at the end of the string.
press "140 420"; xdotool key ctrl+End 2; sleep 0.8
shot text_changed
press "$PAGE_OK"
shot text_recorded
save_as texte2.usi
[ "$(texts_in "$INSTALL/data/texte2.usi")" = 1 ] || fail "not one text after the change"
grep -q 'MIVO2' "$INSTALL/data/texte2.usi" || fail "the change is not in the saved drawing"
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "text page: passed"

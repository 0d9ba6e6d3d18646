#!/usr/bin/env bash
# A curve from a function through the real window: "Outils > Fonctions Mathematiques", Y = X*X
# typed, "Apercu" (the dialog hides, the view is the user's until a point is clicked), OK; the
# document marked modified and saved with one spline; the dialog opened again proposes X*X and
# "Annuler" leaves the drawing as it was. Keys, clicks and captions only (xdotool).
#   mivo_mathfunction_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_MATH_IN_X math "$@"

xset r off || true

step "start the program"
start_program 1

step "Outils > Fonctions Mathematiques"
menu alt+o
# The third entry (two above it and a separator).
xdotool key Down Down Down Return 2>/dev/null || true
DLG=$(wait_for "^Fonctions Mathematiques$" 10) || fail "the menu opened no dialog"
sleep 0.5
shot math_dialog
eval "$(xdotool getwindowgeometry --shell "$DLG")"; echo "dialog at $X $Y size $WIDTH x $HEIGHT"
DX=$X; DY=$Y
# Places in the dialog from its top-left corner.
Y_FIELD="158 74"; PARAMETRIC="145 19"; PREVIEW="45 248"; OK="162 248"; CANCEL="238 248"

step "Y = X*X, Apercu: the dialog hides and the view is the user's"
at $Y_FIELD; xdotool key X asterisk X; sleep 0.3
shot math_typed
at $PREVIEW
gone "^Fonctions Mathematiques$" 10 || fail "Apercu left the dialog shown"
sleep 0.5
shot math_preview

step "a point clicked in the view gives the dialog back"
xdotool mousemove $((WX + 400)) $((WY + 300)); sleep 0.2; xdotool click 1; sleep 0.5
DLG=$(wait_for "^Fonctions Mathematiques$" 10) || fail "the dialog did not come back after the click"
sleep 0.3

step "OK: the curve in the drawing, the document modified"
at $OK
gone "^Fonctions Mathematiques$" 10 || fail "OK left the dialog open"
sleep 0.5
shot math_curve
xdotool getwindowname "$WIN" | grep -q '\*' || fail "the document is not marked modified"

step "opened again: the last expression proposed; parametric fixes the interval; Annuler"
menu alt+o; xdotool key Down Down Down Return 2>/dev/null || true
DLG=$(wait_for "^Fonctions Mathematiques$" 10) || fail "the menu opened no dialog the second time"
sleep 0.5
shot math_reopened
at $PARAMETRIC; sleep 0.3
shot math_parametric
at $CANCEL
gone "^Fonctions Mathematiques$" 10 || fail "Annuler left the dialog open"

step "Fichier > Enregistrer sous: one spline saved"
menu alt+f; xdotool key s
wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
sleep 1
xdotool key ctrl+a; type_text "courbe.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
sleep 1
USI="$INSTALL/data/courbe.usi"
[ -s "$USI" ] || fail "no courbe.usi in $INSTALL/data"
cp "$USI" "$OUT/"
[ "$(grep -ac '^<SPL TYPE' "$USI")" = 1 ] || fail "the document holds $(grep -ac '^<SPL TYPE' "$USI") splines, not one"
# Its own colour: 0xAAFFFF.
grep -aq 'ATT_VALUES COLOR="11206655"' "$USI" || fail "the curve is not in its colour"
grep -aq 'NBP="[0-9]' "$USI" || fail "no poles"
# The dialog's pictures for the documentation.
if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then
  for n in dialog reopened parametric; do
    convert "$OUT/math_$n.png" -crop 310x300+$((DX - 12))+$((DY - 20)) +repage "$HERE/../../../docs/images/math_function_$n.png"
  done
  cp "$OUT/math_curve.png" "$HERE/../../../docs/images/math_function_curve.png"
fi
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "math function: passed"

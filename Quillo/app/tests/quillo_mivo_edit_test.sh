#!/usr/bin/env bash
# An existing profile edited between the real programs: Mivo's document holds a closed
# rectangle of 40 x 20 mm and a pocket that depends on it; the tree's popup "Modifier avec
# Quillo" starts the real sketcher on the profile (exchange.qilo), where a click on the bottom
# side and "Création de cote" dimension it, the right side likewise; a double click on each
# label and 25 and 12.5 typed with Enter change the rectangle, and "Sauver et retourner à
# Mivo" hands it back. Mivo's profile is then 25 x 12.5 mm and its pocket's path lies inside
# it; the next "Modifier avec Quillo" opens the kept sketch with its two dimensions. Each run
# within 90 s. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_mivo_edit_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
set -euo pipefail
MIVO=$1
QUILLO=$2
DOCCHECK=$3
REPO=$4
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
mivo_home profile_40x20_pocket.usi "${5:-}"
answer_yes

in_x '
start_mivo mivo_before.png

# 1. Dimensions made and typed in the sketcher, the result handed back.
START=$(now)
edit_with_quillo popup_1.png
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
shot sketcher_opened.png
C0=$(state constraints)
click_at 20000 0
wait_state selected 1
dimension_command
wait_state constraints $((C0 + 1))
click_at 40000 10000
wait_state selected 1
dimension_command
wait_state constraints $((C0 + 2))
type_dimension 20000 0 25
type_dimension 25000 10000 12.5
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
shot sketcher_typed.png
# "Sauver et retourner à Mivo".
menu f 1
back_in_mivo "run 1" 90 exchange.usi exchange.qilo
shot mivo_after.png
save_document after_1.usi

# 2. The next edit opens the kept sketch: its two dimensions are there.
START=$(now)
rm -f "$SCRATCH/state"
edit_with_quillo popup_2.png
sleep 0.5
shot sketcher_kept.png
wait_state constraints $((C0 + 2))
# "Retourner à Mivo sans sauver".
menu f 2
back_in_mivo "run 2" 90 exchange.usi exchange.qilo
'
# The profile as Mivo saved it: 25 x 12.5 mm, counter-clockwise from the origin, first element
# first, within 1e-6 mm (the pool's own 40 x 20 elements stay as they were).
profile_sides "$SCRATCH/after_1.usi" >"$SCRATCH/profile.txt"
cat "$SCRATCH/profile.txt"
expect_sides "$SCRATCH/profile.txt" 1e-6 "0 0 25 0" "25 0 25 12.5" "25 12.5 0 12.5" "0 12.5 0 0"
# The document round-trips as Mivo reads it.
QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$SCRATCH/after_1.usi" >/dev/null 2>&1 ||
  { echo "the saved document does not read back"; exit 1; }
# The pocket's path (drawn in pure cyan) in the view as the document opened it (the 40 x 20 mm
# profile from (311, 507) to (948, 188) on the screen): before the edit it runs between x = 26
# and 39 mm, after it none of it does and it lies inside the new profile.
OUTER_BEFORE=$(cyan mivo_before 207x287+725+204)
OUTER_AFTER=$(cyan mivo_after 207x287+725+204)
INNER_AFTER=$(cyan mivo_after 380x180+320+320)
echo "path pixels between 26 and 39 mm: $OUTER_BEFORE before, $OUTER_AFTER after; inside the new profile $INNER_AFTER"
[ "$OUTER_BEFORE" -gt 50 ] || { echo "no path drawn before the edit"; exit 1; }
[ "$OUTER_AFTER" = 0 ] || { echo "the pocket's path still follows the old profile"; exit 1; }
[ "$INNER_AFTER" -gt 50 ] || { echo "no path inside the new profile"; exit 1; }
echo "the edit test passed"

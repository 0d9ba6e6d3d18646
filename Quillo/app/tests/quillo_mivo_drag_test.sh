#!/usr/bin/env bash
# A corner of an existing profile dragged between the real programs: Mivo's document holds a
# closed rectangle of 40 x 20 mm without dimensions and a pocket that depends on it; the tree's
# popup "Modifier avec Quillo" starts the real sketcher on the profile (exchange.qilo), where the
# mouse drags the corner at (40, 20) mm to (30, 15) mm; "Sauver et retourner à Mivo" hands it
# back. Mivo's profile then keeps its sides horizontal and vertical, the corner lies where the
# button was released (within one pixel's model length), and the pocket's path follows the new
# outline. Within 90 s. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_mivo_drag_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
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

# The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo".
START=$(now)
edit_with_quillo
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
shot sketcher_opened.png
# The corner pressed, moved in ten steps, released.
drag 40000 20000 30000 15000
shot sketcher_dragged.png
# One pixel of the view in millimetres.
pixel_mm >"$SCRATCH/pixel"
# "Sauver et retourner à Mivo".
menu f 1
back_in_mivo "the return" 90 exchange.usi exchange.qilo
shot mivo_after.png
save_document after.usi
'
# The profile as Mivo saved it: four sides, each horizontal or vertical, counter-clockwise from
# the origin, the second side ending at the released corner within one pixel.
PIXEL=$(cat "$SCRATCH/pixel")
profile_sides "$SCRATCH/after.usi" >"$SCRATCH/profile.txt"
cat "$SCRATCH/profile.txt"
echo "one pixel: $PIXEL mm"
awk -v p="$PIXEL" '
  function abs(v) { return v < 0 ? -v : v }
  { n++; xs[n] = $1; ys[n] = $2; xe[n] = $3; ye[n] = $4
    if (abs($1 - $3) > 1e-6 && abs($2 - $4) > 1e-6) { print "side " n " is neither horizontal nor vertical"; bad = 1 } }
  END {
    if (n != 4) { print "not four sides"; exit 1 }
    for (i = 1; i <= 4; i++) { j = i % 4 + 1
      if (abs(xe[i] - xs[j]) > 1e-6 || abs(ye[i] - ys[j]) > 1e-6) { print "side " i " does not meet side " j; bad = 1 } }
    if (abs(xe[2] - 30) > p || abs(ye[2] - 15) > p) { print "the corner is at " xe[2] ", " ye[2]; bad = 1 }
    # Counter-clockwise: a positive area.
    for (i = 1; i <= 4; i++) a += xs[i] * ye[i] - xe[i] * ys[i]
    if (a <= 0) { print "the profile runs clockwise"; bad = 1 }
    exit bad }' "$SCRATCH/profile.txt"
QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$SCRATCH/after.usi" >/dev/null 2>&1 ||
  { echo "the saved document does not read back"; exit 1; }
# The pocket's path (pure cyan; a 6 mm tool, so 3 mm inside the outline) in the view as the
# document opened it, the 40 x 20 mm profile from (311, 507) to (948, 188) on the screen: before
# the edit some of it runs right of x = 28 mm and above y = 13 mm, after it none does and it lies
# inside the new 30 x 15 mm outline.
RIGHT="175x287+757+204"   # x 28..39 mm, y 1..19 mm
TOP="430x96+327+204"      # x 1..28 mm, y 13..19 mm
INNER="398x160+327+331"   # x 1..26 mm, y 1..11 mm
for shot in mivo_before mivo_after; do
  echo "$shot: right $(cyan $shot $RIGHT), top $(cyan $shot $TOP), inside $(cyan $shot $INNER)"
done
[ "$(cyan mivo_before $RIGHT)" -gt 50 ] && [ "$(cyan mivo_before $TOP)" -gt 50 ] ||
  { echo "no path drawn along the old outline before the edit"; exit 1; }
[ "$(cyan mivo_after $RIGHT)" = 0 ] && [ "$(cyan mivo_after $TOP)" = 0 ] ||
  { echo "the pocket's path still follows the old profile"; exit 1; }
[ "$(cyan mivo_after $INNER)" -gt 50 ] || { echo "no path inside the new profile"; exit 1; }
echo "the drag test passed"

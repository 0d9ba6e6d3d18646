#!/usr/bin/env bash
# The real sketcher edits a sketch by the user's clicks and keys: on the rectangle of 40 x 20 mm
# that Mivo hands over (exchange.qilo), a click selects the bottom side and "Création de cote"
# dimensions it, the right side likewise; a double click on each label opens the edit box,
# 25 and 12.5 typed with Enter change the rectangle; the status says " Systeme sous-contraint.";
# "Sauver et retourner à Mivo" writes exchange.usi with the rectangle of 25 x 12.5 mm. A second
# run drags a corner of the undimensioned rectangle; a third deletes a side with "Détruire" and
# leaves by "Retourner à Mivo sans sauver" answering Yes; a fourth draws a closed triangle with
# the segment tool on a new sketch. The positions come from the fit of the view and the view's
# client area (the program's state file). Pictures go to SHOTS (a scratch folder unless given).
#   quillo_edit_test.sh QUILLO FIXTURE REPO [SHOTS]
set -euo pipefail
QUILLO=$1
FIXTURE=$2
REPO=$3
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
sketcher_home edit "${4:-}"
"$FIXTURE" rectangle "$SCRATCH/data/data/rectangle.qilo"
"$FIXTURE" slot "$SCRATCH/data/data/slot.qilo"
"$FIXTURE" text "$SCRATCH/data/data/text.qilo"
"$FIXTURE" conflicts "$SCRATCH/data/data/conflicts.qilo"
answer_yes

in_x '
# open_rectangle: the undimensioned rectangle handed over as exchange.qilo, opened and solved;
# START the time it started.
open_rectangle() {
  cp "$SCRATCH/data/data/rectangle.qilo" "$SCRATCH/data/temp/exchange.qilo"
  START=$(now)
  start "$SCRATCH/data/temp/exchange.qilo"
  MAIN=$(wait_visible "^exchange.qilo - Quillo$")
  wait_state splash 0
  wait_state pane1 " Systeme sous-contraint."
  sleep 0.5
}

# 1. Two dimensions made and typed.
open_rectangle
click_at 20000 0
wait_state selected 1
dimension_command
wait_state constraints 9
click_at 40000 10000
wait_state selected 1
dimension_command
wait_state constraints 10
shot quillo-edit-dimensions.png
# Each label sits where its side was clicked; its text begins 20 pixels right of that.
type_dimension 20000 0 25 quillo-edit-value.png
type_dimension 25000 10000 12.5
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
shot quillo-edit-typed.png
menu f 1
ended
# The rectangle handed back: 25 x 12.5 mm, counter-clockwise from the origin, within 1e-6 mm.
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run1.txt"
expect_sides "$SCRATCH/run1.txt" 1e-6 "0 0 25 0" "25 0 25 12.5" "25 12.5 0 12.5" "0 12.5 0 0"
within 90 "$START" "run 1"

# 2. A corner of the undimensioned rectangle dragged with the mouse.
open_rectangle
drag 40000 20000 30000 15000 quillo-edit-drag.png
# The position released, in model units: within one pixel of the model.
PIXEL=$(pixel_mm)
menu f 1
ended
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run2.txt"
cat "$SCRATCH/run2.txt"
awk -v p="$PIXEL" "
  function abs(v) { return v < 0 ? -v : v }
  { n++; xs[n] = \$1; ys[n] = \$2; xe[n] = \$3; ye[n] = \$4
    if (abs(\$1 - \$3) > 1e-6 && abs(\$2 - \$4) > 1e-6) { print \"a side neither horizontal nor vertical\"; bad = 1 } }
  END { if (n != 4) { print \"not four sides\"; exit 1 }
        if (abs(xe[2] - 30) > p || abs(ye[2] - 15) > p) { print \"the corner is at \" xe[2] \", \" ye[2]; exit 1 }
        exit bad }" "$SCRATCH/run2.txt"
within 90 "$START" "run 2"

# 3. A side deleted with "Détruire", then "Retourner à Mivo sans sauver" answered Yes.
rm -f "$SCRATCH/data/temp/exchange.usi"
open_rectangle
click_at 0 10000
wait_state selected 1
menu e 3
wait_state entities 3
wait_state changed_since_load 1
shot quillo-edit-deleted.png
menu f 2
ended
grep -q "^message=Etes vous sur de vouloir quitter sans sauvegarder ?" "$SCRATCH/state" || { echo "no question"; exit 1; }
[ ! -e "$SCRATCH/data/temp/exchange.usi" ] || { echo "exchange.usi written"; exit 1; }
[ ! -e "$SCRATCH/data/temp/exchange.qilo" ] || { echo "exchange.qilo kept"; exit 1; }
within 90 "$START" "run 3"

# 4. A closed triangle drawn with the segment tool on a new sketch: each click on empty space
# starts the next side, the click on the first point closes the chain.
START=$(now)
start "$SCRATCH/data/temp/."
MAIN=$(wait_visible " - Quillo$")
wait_state splash 0
sleep 0.5
# Away from the datum axes (a click on one would end the chain with a point-on-line).
segment_chain 10000 10000 40000 10000 25000 30000
# The cursor 2 pixels above the horizontal through the last end: the end snaps, the guide shows.
P=$(at 38000 30000); set -- $P
xdotool mousemove "$1" $(($2 - 2)); sleep 0.3
xdotool mousemove_relative 1 0; sleep 0.4
shot quillo-edit-segment-chain.png
click_at 10000 10000
wait_state entities 3
menu f 1
ended
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run4.txt"
cat "$SCRATCH/run4.txt"
[ "$(wc -l <"$SCRATCH/run4.txt")" = 3 ] || { echo "not three segments"; exit 1; }
within 90 "$START" "run 4"

# 5. The dimensioned slot: the "&Contraintes" menu, "&Infos" on an arc, and a dimension too many
# that lists the conflicting constraints.
cp "$SCRATCH/data/data/slot.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme parfaitement contraint."
sleep 0.5
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key alt+c; sleep 0.6
shot quillo-constraints-menu.png
xdotool key Escape; sleep 0.3
xdotool key Escape; sleep 0.3
# "&Géometrie" > "&Transformations" > "Edition Dynamique", then a double click on the top side:
# the chain is selected and the box with its handles stands round it.
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key alt+g; sleep 0.5
for i in $(seq 1 6); do xdotool key Down; sleep 0.05; done
xdotool key Right; sleep 0.4
xdotool key Return; sleep 0.6
wait_state mode 80
double_at 20000 10000
wait_state selected 4
sleep 0.4
shot quillo-dynamic-edit.png
xdotool key Escape
wait_state mode 0
click_at 50000 0
wait_state selected 1
menu g 9
INFO=$(wait_visible "^Informations sur Entit")
sleep 0.5
shot quillo-entity-info-arc.png
xdotool key Return
sleep 0.5
[ -z "$(visible "^Informations sur Entit")" ] || { echo "the information window stays"; exit 1; }
# "&Infos" stays the pending command until Escape.
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key Escape
wait_state pending 0
click_at 20000 10000
wait_state selected 1
dimension_command
INCONSISTENT=$(wait_visible "^Contraintes Inconsistantes$")
sleep 0.5
shot quillo-inconsistent.png
stop

# 6. A double click on a text entity opens "Choose Text and Font"; Escape leaves it unchanged.
cp "$SCRATCH/data/data/text.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
sleep 0.5
double_at 0 0
TEXTWIN=$(wait_visible "^Choose Text and Font$")
sleep 0.5
shot quillo-text-font.png
xdotool key Escape
sleep 0.5
[ -z "$(visible "^Choose Text and Font$")" ] || { echo "the text window stays"; exit 1; }
stop

# 7. A sketch of two separate contradictions: the window lists the six constraints; the first
# row clicked and "Détruire la contrainte sélectionnée" delete its constraint, and the window
# comes back with the three constraints of the contradiction left.
cp "$SCRATCH/data/data/conflicts.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
INCONSISTENT=$(wait_visible "^Contraintes Inconsistantes$")
wait_state inconsistent 6
wait_state pane1 " Contraintes Inconsistantes."
sleep 0.5
shot quillo-two-contradictions.png
eval "$(xdotool getwindowgeometry --shell "$INCONSISTENT")"
# The list from 6 pixels in, its header about 20 pixels high; the button along the bottom.
xdotool mousemove --window "$INCONSISTENT" 40 36 click 1; sleep 0.4
xdotool mousemove --window "$INCONSISTENT" $((WIDTH / 2)) $((HEIGHT - 18)) click 1
wait_state constraints 5
wait_state inconsistent 3
wait_visible "^Contraintes Inconsistantes$" >/dev/null
sleep 0.5
shot quillo-one-contradiction-left.png
stop
echo "the sketcher edit test passed"
'

#!/usr/bin/env bash
# Two more hand-overs between the real programs. Mivo's document holds a closed rectangle of
# 40 x 20 mm and a pocket that depends on it. First, "Modifier avec Quillo" on the profile, a
# side selected and deleted with "Détruire", then "Retourner à Mivo sans sauver" answered Yes:
# the sketcher asks "Etes vous sur de vouloir quitter sans sauvegarder ?" and Mivo's profile and
# pocket stay as they were. Second, "Dessiner avec Quillo" opens a new sketch where the segment
# tool draws a closed triangle by clicks, and "Sauver et retourner à Mivo" hands it back: Mivo's
# document gains three segments. Each run within 90 s. Pictures go to SHOTS (a scratch folder
# unless given).
#   quillo_mivo_delete_draw_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
set -euo pipefail
MIVO=$1
QUILLO=$2
DOCCHECK=$3
REPO=$4
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
mivo_home profile_40x20_pocket.usi "${5:-}"
cp "$HOMEDIR/part.usi" "$SCRATCH/before.usi"
answer_yes

in_x '
start_mivo mivo_before.png

# 1. The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo" (its third entry); the left
# side deleted; "Retourner à Mivo sans sauver" answered Yes.
START=$(now)
edit_with_quillo
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
ENTITIES=$(state entities)
click_at 0 10000
wait_state selected 1
menu e 3
wait_state entities $((ENTITIES - 1))
wait_state changed_since_load 1
shot sketcher_deleted.png
menu f 2
back_in_mivo "run 1" 90 exchange.usi exchange.qilo
grep -q "^message=Etes vous sur de vouloir quitter sans sauvegarder ?" "$SCRATCH/state" || { echo "no question"; exit 1; }
shot mivo_after_delete.png
save_document after_delete.usi

# 2. "Dessiner avec Quillo"; the segment tool ("&Géometrie", its second entry) draws a closed
# triangle away from the datum axes.
START=$(now)
rm -f "$SCRATCH/state"
draw_with_quillo
sleep 0.5
segment_chain 10000 10000 40000 10000 25000 30000 10000 10000
wait_state entities 3
shot sketcher_triangle.png
menu f 1
back_in_mivo "run 2" 90 exchange.usi
shot mivo_after_draw.png
save_document after_draw.usi
'
# The saved document's own profile and pocket, as the document opened them.
profile_sides "$SCRATCH/after_delete.usi" >"$SCRATCH/profile_delete.txt"
cat "$SCRATCH/profile_delete.txt"
expect_sides "$SCRATCH/profile_delete.txt" 1e-9 "0 0 40 0" "40 0 40 20" "40 20 0 20" "0 20 0 0"
BEFORE=$(records "$SCRATCH/before.usi")
AFTER_DELETE=$(records "$SCRATCH/after_delete.usi")
AFTER_DRAW=$(records "$SCRATCH/after_draw.usi")
echo "segments and arcs: $BEFORE before, $AFTER_DELETE after the deletion, $AFTER_DRAW after the triangle"
[ "$AFTER_DELETE" = "$BEFORE" ] || { echo "the return without saving changed the document"; exit 1; }
# The pocket's path (pure cyan) drawn the same before and after the deletion.
C0=$(cyan mivo_before 640x330+310+180)
C1=$(cyan mivo_after_delete 640x330+310+180)
echo "path pixels: $C0 before, $C1 after the deletion"
[ "$C0" -gt 50 ] && [ "$C1" = "$C0" ] || { echo "the pocket changed"; exit 1; }
read -r S0 A0 <<<"$AFTER_DELETE"
read -r S1 A1 <<<"$AFTER_DRAW"
[ "$S1" = $((S0 + 3)) ] && [ "$A1" = "$A0" ] || { echo "the triangle did not add three segments"; exit 1; }
echo "the delete and draw test passed"

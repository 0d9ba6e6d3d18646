#!/usr/bin/env bash
# An existing profile handed to the real sketcher and back without a change: Mivo's document
# holds a closed rectangle of 40 x 20 mm and a pocket that depends on it; the tree's popup
# "Modifier avec Quillo" starts the real sketcher on the profile (exchange.qilo), which shows
# it solved, and "Sauver et retourner à Mivo" hands it back at once. Mivo shows its window
# again, both exchange files are gone, and the document it saves holds the same four segments
# as before, in the same order, within 1e-9 mm, its pocket as it was, and the view shows the
# same path. Within 60 s. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_mivo_unchanged_test.sh MIVO QUILLO DOCCHECK REPO [SHOTS]
set -euo pipefail
MIVO=$1
QUILLO=$2
DOCCHECK=$3
REPO=$4
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
mivo_home profile_40x20_pocket.usi "${5:-}"

in_x '
start_mivo
# The document as Mivo writes it before the edit ("&Enregistrer" by its key).
save_document before.usi
shot mivo_unchanged_before.png

# The tree'"'"'s popup on the profile'"'"'s row, "Modifier avec Quillo" (its third entry).
START=$(now)
edit_with_quillo
wait_state pane1 " Systeme sous-contraint."
[ "$(state entities)" = 4 ] || { echo "the sketch has $(state entities) entities"; exit 1; }
[ "$(state changed_since_load)" = 0 ] || { echo "the sketch changed on its own"; exit 1; }
sleep 0.5
shot quillo_unchanged_opened.png
# "Sauver et retourner à Mivo", the first entry of "&Fichier".
menu f 1
back_in_mivo "the return" 60 exchange.usi exchange.qilo
shot mivo_unchanged_after.png
save_document after.usi
'
# Both documents as Mivo reads them.
for f in before after; do
  QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/$f.txt" "$SCRATCH/$f.usi" >/dev/null 2>&1 ||
    { echo "the document $f the edit does not read back"; exit 1; }
done
# The profile's segments (the first <profil_user>): XS YS ZS XE YE ZE, one a line.
profile() {
  awk '/^<profil_user>/ { n++ } n == 1 && /^SEG XS=/ { print } /^<\/profil_user>/ && n == 1 { exit }' "$1" |
    sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=\([^ ]*\) XE=\([^ ]*\) YE=\([^ ]*\) ZE=\([^ ]*\).*/\1 \2 \3 \4 \5 \6/p"
}
profile "$SCRATCH/before.txt" >"$SCRATCH/profile_before.txt"
profile "$SCRATCH/after.txt" >"$SCRATCH/profile_after.txt"
cat "$SCRATCH/profile_after.txt"
[ "$(wc -l <"$SCRATCH/profile_before.txt")" = 4 ] || { echo "the profile had not four sides before"; exit 1; }
[ "$(wc -l <"$SCRATCH/profile_after.txt")" = 4 ] || { echo "the profile has not four sides after"; exit 1; }
paste -d " " "$SCRATCH/profile_before.txt" "$SCRATCH/profile_after.txt" | awk '
  { for (k = 1; k <= 6; k++) { d = $k - $(k + 6); if (d < 0) d = -d
      if (d > 1e-9) { printf "side %d, coordinate %d: %s before, %s after\n", NR, k, $k, $(k + 6); bad = 1 } } }
  END { exit bad }' || { echo "the profile moved"; exit 1; }
# The sketch is kept with the profile (for the next edit), in the profile's record only.
kept() { awk '/^<profil_user>/ { n++ } /<PARAMETRICS_DATA/ { print n }' "$1"; }
[ -z "$(kept "$SCRATCH/before.txt")" ] || { echo "a sketch kept before the edit"; exit 1; }
[ "$(kept "$SCRATCH/after.txt")" = 1 ] || { echo "the sketch is not kept with the profile: $(kept "$SCRATCH/after.txt")"; exit 1; }
# Everything else as it was, byte for byte: the pocket, its tool, its parameters (the profile's
# segments and the kept sketch aside).
rest() {
  awk '/^<profil_user>/ { n++ } !(n == 1 && /^SEG /) { print }' "$1" |
    perl -0777 -pe 's/ *<PARAMETRICS_DATA[^\n]*>\n.*?<\/PARAMETRICS_DATA>\n//sg'
}
rest "$SCRATCH/before.txt" >"$SCRATCH/rest_before.txt"
rest "$SCRATCH/after.txt" >"$SCRATCH/rest_after.txt"
diff -a "$SCRATCH/rest_before.txt" "$SCRATCH/rest_after.txt" || { echo "the document changed besides the profile"; exit 1; }
# The view shows the same profile and the same path (the view'"'"'s area of the two pictures).
DIFF=$(compare -metric AE -crop 760x420+260+150 "$SHOTS/mivo_unchanged_before.png" "$SHOTS/mivo_unchanged_after.png" \
  null: 2>&1 || true)
echo "pixels that differ in the view: $DIFF"
[ "$DIFF" = 0 ] || { echo "the view shows something else after the return"; exit 1; }
echo "the unchanged return test passed"

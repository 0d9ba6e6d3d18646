#!/usr/bin/env bash
# The print preview of the real program from its menu: "Fichier > Aperçu avant impression" shows
# the page over the window; its "Imprimer" prints into a PDF named in the print dialog, and the
# page shown is the printed page (poppler draws the PDF at the size shown); opened again the
# preview shows the same page; "Fermer" gives the window back.
#   mivo_print_preview_test.sh MIVO REPO
# Pictures into the repository's docs/images when MIVO_DOC_IMAGES=1.
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

document_installation mivo_sample.usi

run_in_x bash -c '
set -euo pipefail
source "$HERE/mivo_test_lib.sh"
fail() { echo "FAIL: $*" >&2; import -window root "$SCRATCH/failed.png" 2>/dev/null || true; [ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"; exit 1; }
# grey_share PNG: the share of the window body (under the menu bar and the preview bar) in the
# grey (128) of the preview backdrop.
grey_share() {
  convert "$1" -crop "200x500+$((WX + 10))+$((WY + 80))" +repage -fill black -opaque white \
    -fuzz 2% -fill white -opaque "rgb(128,128,128)" -fuzz 0 -fill black +opaque white -colorspace Gray \
    -format "%[fx:mean]" info:
}
# paper PNG OUT: the white sheet shown in the preview, cut out; PAPER its geometry.
paper() {
  convert "$1" -crop "1000x640+$WX+$((WY + 50))" +repage "$SCRATCH/body.png"
  PAPER=$(convert "$SCRATCH/body.png" -fill black +opaque white -format "%@" info:)
  convert "$SCRATCH/body.png" -crop "$PAPER" +repage -colorspace Gray "$2"
}
wait_grey() {   # wait_grey above|below LIMIT: the backdrop share reaches the limit
  for i in $(seq 1 30); do
    import -window root "$SCRATCH/now.png"
    awk -v s="$(grey_share "$SCRATCH/now.png")" -v l="$2" -v w="$1" "BEGIN { exit !(w == \"above\" ? s > l : s < l) }" && return 0
    sleep 0.3
  done
  return 1
}
start_document "mivo_sample.usi"
import -window root "$SCRATCH/before.png"
awk -v s="$(grey_share "$SCRATCH/before.png")" "BEGIN { exit !(s < 0.5) }" || fail "the window is grey before the preview"
# Fichier, then its "Aperçu a&vant impression" by its letter.
xdotool mousemove $((WX + 20)) $((WY + 8)) click 1; sleep 0.7; xdotool key v
wait_grey above 0.9 || fail "no preview over the window"
sleep 0.5
import -window root "$SCRATCH/preview1.png"
convert "$SCRATCH/preview1.png" -crop "1000x700+$WX+$WY" +repage "$IMAGES_DIR/mivo_print_preview.png"
paper "$SCRATCH/preview1.png" "$SCRATCH/paper1.png"
echo "preview sheet $PAPER"
# "Imprimer" of the preview bar: the print dialog, into a PDF file.
xdotool mousemove $((WX + 44)) $((WY + 40)) click 1
for i in $(seq 1 50); do
  PD=$(xdotool search --onlyvisible --name "^Imprimer\$" 2>/dev/null | head -n 1 || true); [ -n "$PD" ] && break; sleep 0.2
done
[ -n "$PD" ] || fail "Imprimer opened no print dialog"
sleep 0.4
xdotool key alt+f; sleep 0.2; xdotool key Tab
xdotool type "$SCRATCH/printed.pdf"; sleep 0.3
xdotool key Return
for i in $(seq 1 50); do [ -s "$SCRATCH/printed.pdf" ] && break; sleep 0.2; done
[ -s "$SCRATCH/printed.pdf" ] || fail "no PDF printed"
sleep 1
wait_grey below 0.5 || fail "the preview stays after Imprimer"
pdfinfo "$SCRATCH/printed.pdf" | grep -Eq "^Pages: +1\$" || fail "not one printed page"
W=${PAPER%%x*}; H=${PAPER#*x}; H=${H%%+*}
pdftoppm -gray -singlefile -scale-to-x "$W" -scale-to-y "$H" "$SCRATCH/printed.pdf" "$SCRATCH/printed"
convert -size "${W}x$H" xc:white -colorspace Gray "$SCRATCH/blank.png"
rmse() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -E "s/.*\(([0-9.e-]+)\).*/\1/"; }
SAME=$(rmse "$SCRATCH/paper1.png" "$SCRATCH/printed.pgm")
BLANK=$(rmse "$SCRATCH/paper1.png" "$SCRATCH/blank.png")
echo "shown sheet against the printed page: $SAME; against a blank sheet: $BLANK"
awk -v s="$SAME" -v b="$BLANK" "BEGIN { exit !(b > 0.02 && s < b / 2) }" || fail "the sheet shown is not the printed page"
# Opened again: the same sheet; "Fermer" gives the window back.
xdotool mousemove $((WX + 20)) $((WY + 8)) click 1; sleep 0.7; xdotool key v
wait_grey above 0.9 || fail "no preview the second time"
sleep 0.5
import -window root "$SCRATCH/preview2.png"
paper "$SCRATCH/preview2.png" "$SCRATCH/paper2.png"
AE=$(compare -metric AE "$SCRATCH/paper1.png" "$SCRATCH/paper2.png" null: 2>&1 || true)
[ "${AE%% *}" = 0 ] || fail "the second preview differs ($AE pixels)"
xdotool mousemove $((WX + 440)) $((WY + 40)) click 1
wait_grey below 0.5 || fail "Fermer left the preview"
quit_by_menu
echo "preview: opened from Fichier, printed to the PDF it shows, opened again alike, closed"
'
echo "1 passed, 0 failed"

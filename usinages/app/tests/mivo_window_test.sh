#!/usr/bin/env bash
# The real program on a document, as a user runs it: a scratch installation and home, the
# window on an X server of its own, a screenshot, Ctrl+S, closing the window.
#   mivo_window_test.sh MIVO REPO LIBRARY IMAGE [MENU_IMAGE]
# LIBRARY is the configuration's graphic_library ("opengl" or "gdi"); IMAGE the screenshot,
# written into the repository's docs/images when MIVO_DOC_IMAGES=1 (else into the scratch
# folder); MENU_IMAGE, when given, a second one with the "Affichage" menu open.
set -euo pipefail
MIVO=$1
REPO=$2
LIBRARY=$3
IMAGE=$4
MENU_IMAGE=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

make_installation "$LIBRARY"
IMAGES_DIR="$SCRATCH"
[ "${MIVO_DOC_IMAGES:-}" = 1 ] && IMAGES_DIR="$REPO/docs/images"
DOC="$HOMEDIR/mivo_sample.usi"
cp "$REPO/testdata/documents/mivo_sample.usi" "$DOC"

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
"$INSTALL/bin/mivo" "'"$DOC"'" >"$SCRATCH/mivo.log" 2>&1 &
PID=$!
WIN=$(wait_window "mivo_sample.usi")
close_splash "$WIN"
sleep 2
import -window root "$SCRATCH/shot.png"
cp "$SCRATCH/shot.png" "'"$IMAGES_DIR/$IMAGE"'"
# The view area is not one flat colour.
SPREAD=$(convert "$SCRATCH/shot.png" -crop 500x400+400+150 +repage -colorspace Gray -format "%[fx:standard_deviation]" info:)
echo "view spread $SPREAD"
awk -v s="$SPREAD" "BEGIN { exit !(s > 0.01) }" || { echo "the view is one flat colour"; exit 1; }
# The title holds the document name.
xdotool getwindowname "$WIN" | grep -q "mivo_sample.usi"
eval "$(xdotool getwindowgeometry --shell "$WIN")"
if [ -n "'"$MENU_IMAGE"'" ]; then
  # The menus: "Affichage" opened with the mouse, then closed.
  xdotool mousemove $((X + 310)) $((Y + 8)) click 1
  sleep 0.7
  import -window root "$SCRATCH/menu.png"
  convert "$SCRATCH/menu.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "'"$IMAGES_DIR/$MENU_IMAGE"'"
  xdotool key Escape
  sleep 0.3
fi
BEFORE=$(stat -c %Y.%N "'"$DOC"'" 2>/dev/null || true)
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"
xdotool key --window "$WIN" ctrl+s
for i in $(seq 1 50); do
  if ! grep -q "^Mivo MACHINING FILE V1.1" "'"$DOC"'" 2>/dev/null; then sleep 0.2; continue; fi
  if grep -aq "<PREVIEW_DATA" "'"$DOC"'"; then break; fi
  sleep 0.2
done
grep -aq "<PREVIEW_DATA" "'"$DOC"'" || { echo "Ctrl+S wrote no preview"; exit 1; }
# Closing asks nothing: the program ends by itself.
# Fichier > Quitter, with the mouse and the mnemonic of the menu.
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xdotool mousemove $((X + 20)) $((Y + 8)) click 1
sleep 0.7
xdotool key q
for i in $(seq 1 50); do
  kill -0 $PID 2>/dev/null || break
  sleep 0.2
done
if kill -0 $PID 2>/dev/null; then
  import -window root "$SCRATCH/stuck.png"
  echo "the program did not end on closing"; kill $PID; exit 1
fi
wait $PID
'
# The saved file equals the fixture outside the preview block, and its preview is a
# 350 x 350 PNG that pngcheck accepts, within the first 30 lines.
strip_preview "$DOC" >"$SCRATCH/saved.txt"
strip_preview "$REPO/testdata/documents/mivo_sample.usi" >"$SCRATCH/fixture.txt"
cmp "$SCRATCH/saved.txt" "$SCRATCH/fixture.txt"
extract_preview "$DOC" "$SCRATCH/preview.png"
pngcheck "$SCRATCH/preview.png" | tee "$SCRATCH/pngcheck.txt"
grep -q "(350x350," "$SCRATCH/pngcheck.txt"

[ "$(sed -n 2p "$DOC")" = '<PREVIEW_DATA version="1.0">' ]
echo "1 passed, 0 failed"

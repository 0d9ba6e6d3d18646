#!/usr/bin/env bash
# The open dialog's preview pane in the real program: Ctrl+O in a folder of documents made
# here, each chosen with the keyboard in the file list, the pane looked at after each one.
#   mivo_open_preview_test.sh MIVO REPO [IMAGE]
# A document whose block line is line 31 shows its picture, line 32 an empty pane; a length
# beyond the file is skipped for a later block; 2^63, an empty file, a folder named as a
# document and a document without a block show an empty pane; "Tous les fichiers" and a .PNG in
# capitals; unchecking "&Preview" keeps the frame and hides the picture; entering a folder
# empties the pane. Then the thumbnailer entry that the program registered at its start is run
# as the desktop runs it. IMAGE, when given, is the screenshot of the dialog written into
# docs/images.
set -euo pipefail
MIVO=$1
REPO=$2
IMAGE=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

make_installation opengl
# The thumbnailer beside the program, as the build lays them out.
THUMBNAILER="$(dirname "$MIVO")/mivo-thumbnailer"
[ -x "$THUMBNAILER" ] && cp "$THUMBNAILER" "$INSTALL/bin/"
DOCS="$SCRATCH/pieces"
mkdir -p "$DOCS/sub"
printf '<Mivo_Configuration_file V="1.0">\n<graphic_library="opengl"/>\n<usi_folder="%s"/>\n</Mivo_Configuration_file>\n' \
  "$DOCS" >"$INSTALL/bin/conf/Mivo.cfg"
# The fixtures, around the picture that the program stored in pp_shop.usi.
extract_preview "$REPO/testdata/documents/pp_shop.usi" "$SCRATCH/stored.png"
/usr/bin/python3 - "$SCRATCH/stored.png" "$DOCS" <<'PY'
import os, struct, sys
png = open(sys.argv[1], 'rb').read()
d = sys.argv[2]
head = b'Mivo MACHINING FILE V1.1\n'
def block(n=None):
    return b'<PREVIEW_DATA version="1.0">\n' + struct.pack('<Q', len(png) if n is None else n) + png + b'\n</PREVIEW_DATA>\n'
def at(line):
    return head + b''.join(b'<line %d/>\n' % i for i in range(2, line)) + block() + b'<ELEMENTS>\n</ELEMENTS>\n'
files = {
    'a_line31.usi': at(31),
    'b_line32.usi': at(32),
    'c_beyond.usi': head + b'<PREVIEW_DATA version="1.0">\n' + struct.pack('<Q', 1 << 30) + b'\n' + block(),
    'd_huge.usi': head + block(1 << 63),
    'e_empty.usi': b'',
    'f_noblock.usi': head + b'<ELEMENTS>\n</ELEMENTS>\n',
    'CAPITALS.PNG': png,
    'sub/inner.usi': at(2),
}
for name, data in files.items():
    open(os.path.join(d, name), 'wb').write(data)
os.mkdir(os.path.join(d, 'folder.usi'))
PY

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
DOCS="'"$DOCS"'"
xset r off 2>/dev/null || true
"$INSTALL/bin/mivo" >"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "Mivo -|tornvale V11")
close_splash "$WIN"
sleep 1
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN" || true
xdotool key --window "$WIN" ctrl+o
DLG=""
for i in $(seq 1 100); do
  DLG=$(xdotool search --onlyvisible --name "^Ouvrir$" 2>/dev/null | head -n 1 || true)
  [ -n "$DLG" ] && break
  sleep 0.2
done
[ -n "$DLG" ] || { import -window root "$SCRATCH/nodialog.png"; echo "no open dialog"; exit 1; }
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$DLG")"
DX=$X; DY=$Y; DW=$WIDTH; DH=$HEIGHT
echo "dialog ${DW}x${DH}+${DX}+${DY}"
# The pane: the square of 350 pixels at the right of the dialog, below the check box.
PANE="300x300+$((DX + DW - 372 + 25))+$((DY + 75))"
spread_of() {
  import -window root "$SCRATCH/root.png"
  convert "$SCRATCH/root.png" -crop "$PANE" +repage -colorspace Gray -format "%[fx:standard_deviation]" info:
}
# expect NAME picture|empty: the pane after choosing NAME.
expect() {
  local s
  sleep 0.8
  s=$(spread_of)
  cp "$SCRATCH/root.png" "${SHOTS:-$SCRATCH}/shot_$1.png"
  echo "$1: spread $s (expected $2)"
  if [ "$2" = picture ]; then
    awk -v s="$s" "BEGIN { exit !(s > 0.05) }" || { echo "$1: no picture in the pane"; exit 1; }
  else
    awk -v s="$s" "BEGIN { exit !(s < 0.01) }" || { echo "$1: the pane is not empty"; exit 1; }
  fi
}
# The list of the browser: folders first, then the files of the type, by name. Tab from the
# name field reaches the list; Home the first entry, Down the next one.
list_focus() {
  xdotool mousemove $((DX + 200)) $((DY + DH - 150)) click 1
  sleep 0.5
}
list_focus
xdotool key Home; sleep 0.3         # folder.usi
expect folder empty
xdotool key Down                    # sub
expect sub empty
xdotool key Down                    # a_line31.usi
expect line31 picture
[ -n "'"$IMAGE"'" ] && convert "$SCRATCH/root.png" -crop "${DW}x${DH}+${DX}+${DY}" +repage "'"$REPO/docs/images/$IMAGE"'"
xdotool key Down                    # b_line32.usi
expect line32 empty
xdotool key Down                    # c_beyond.usi
expect beyond picture
xdotool key Down                    # d_huge.usi
expect huge empty
xdotool key Down                    # e_empty.usi
expect zero_bytes empty
xdotool key Down                    # f_noblock.usi
expect noblock empty
# "&Preview" off: the frame stays, the picture goes; on again: the picture is back.
xdotool key Up Up Up Up Up
expect line31_again picture
xdotool key alt+p
expect unchecked empty
# The sunken frame still drawn: a strip across its left edge is not one flat colour.
FRAME=$(convert "$SCRATCH/root.png" -crop "6x300+$((DX + DW - 376))+$((DY + 100))" +repage -colorspace Gray -format "%[fx:standard_deviation]" info:)
echo "frame strip spread $FRAME"
awk -v s="$FRAME" "BEGIN { exit !(s > 0.01) }" || { echo "the frame is gone with the preview"; exit 1; }
xdotool key alt+p
expect checked picture
# Into the folder "sub" (Return on it): the pane empties; its document is shown; back up.
list_focus
xdotool key Home Down Return
expect entered empty
list_focus
xdotool key Home
expect inner picture
# Back to the parent folder: the pane empties again.
xdotool key alt+Up
expect parent empty
# Every file ("Tous les fichiers", the last type): a picture file in capitals is previewed.
xdotool mousemove $((DX + 300)) $((DY + DH - 22)) click 1
sleep 0.7
xdotool key End Return
sleep 0.7
list_focus
xdotool key Home
sleep 0.3
xdotool type --delay 80 "CAP"
expect capitals picture
kill $PID 2>/dev/null || true
'
# The program registered its thumbnailer for the desktop at its start: the entry names the
# program beside it and both types; its command, filled in as the desktop fills it, writes the
# thumbnail of a document the program saved.
ENTRY="$XDG_DATA_HOME/thumbnailers/mivo.thumbnailer"
grep -qx "TryExec=\"$INSTALL/bin/mivo-thumbnailer\"" "$ENTRY" || { echo "no thumbnailer entry"; cat "$ENTRY" 2>/dev/null; exit 1; }
grep -qx "MimeType=application/x-mivo-document;application/x-quillo-sketch;" "$ENTRY"
grep -q '\*\.qilo' "$XDG_DATA_HOME/mime/packages/mivo.xml"
if [ -x "$INSTALL/bin/mivo-thumbnailer" ]; then
  EXEC=$(sed -n 's/^Exec=//p' "$ENTRY")
  EXEC=${EXEC//%s/128}
  EXEC=${EXEC//%i/\"$REPO/testdata/documents/pp_shop.usi\"}
  EXEC=${EXEC//%o/\"$SCRATCH/thumb.png\"}
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS bash -c "$EXEC"
  pngcheck "$SCRATCH/thumb.png" | grep "(128x128,"
fi
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# A picture opened in the real Mivo goes through the real Img2Vec: "Fichier > Ouvrir" on a
# 400 x 200 PNG (a black disc and a black square on white), the converter's panel driven by
# clicks and keys (xdotool) in each of its five modes with "Origine" X10 Y20 and "Taille mm"
# X200 (Y follows), OK, and the drawing saved and checked: the picture element where the panel
# put it, the traced elements over the disc and the square in millimetres. "Annuler" leaves the
# drawing unchanged and no exchange.usi behind; a cut PNG gets the converter's message.
#   mivo_img2vec_test.sh BIN_DIR OUT   (BIN_DIR holds mivo and Img2Vec)
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
STEPS="$HERE/../../app/tests/mivo_window_steps.sh"
mkdir -p "$OUT"
rm -f "$OUT"/*.png

. "$STEPS"
if [ -z "${MIVO_IMG2VEC_IN_X:-}" ]; then
  relaunch_in_x MIVO_IMG2VEC_IN_X img2vec "$0" "$BIN" "$OUT"
  exit $?
fi

xset r off || true
cp "$BIN/Img2Vec" "$INSTALL/"
PICTURE="$SCRATCH/shapes.png"
# The picture, written without any imaging tool: disc of radius 60 at (100, 100) from the top
# left, square from (240, 50) to (340, 150), pixel centres inside.
python3 - "$PICTURE" <<'PY'
import struct, sys, zlib
w, h = 400, 200
rows = []
for y in range(h):
    row = bytearray([0])
    for x in range(w):
        cx, cy = x + 0.5, y + 0.5
        dark = (cx - 100) ** 2 + (cy - 100) ** 2 <= 60 ** 2 or (240 <= x < 340 and 50 <= y < 150)
        row += b'\x00\x00\x00' if dark else b'\xff\xff\xff'
    rows.append(bytes(row))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY

# The converter's window and places in it from its top-left corner: the values of the panel's
# rows (13 pixels apart), OK and Annuler.
open_picture() {
  xdotool key --window "$WIN" ctrl+o
  wait_for "^Ouvrir$" 10 >/dev/null || fail "no open dialog"
  sleep 1
  xdotool key ctrl+a; xdotool type --delay 40 "$PICTURE"; sleep 0.3; xdotool key Return
  CONV=$(wait_for "^Img2Vec - shapes.png$" 30) || fail "Img2Vec did not show its panel"
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$CONV")"
  CX=$X; CY=$Y
}
at() { xdotool mousemove $((CX + $1)) $((CY + $2)); sleep 0.2; xdotool click 1; sleep 0.6; }
ROW_ORIGIN=57; ROW_SIZE=70; ROW_TYPE=135; VALUE=250; OK="870 588"; CANCEL="957 588"
edit_value() {
  at $VALUE "$1"; xdotool key ctrl+a; xdotool type --delay 30 "$2"; xdotool key Return; sleep 1.5
}
choose_mode() {
  at $VALUE $ROW_TYPE
  local k
  for ((k = 0; k < $1; k++)); do xdotool key Down; sleep 0.1; done
  xdotool key Return; sleep 2
}
# The drawing saved under NAME in the data folder; the saved file's path in SAVED.
save_as() {
  menu alt+f; xdotool key s
  wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
  sleep 1
  xdotool key ctrl+a; type_text "$1"; sleep 0.3; xdotool key Return
  gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
  sleep 1
  # In the folder the picture came from.
  SAVED=$(find "$SCRATCH" -name "$1" | head -n 1)
  [ -n "$SAVED" ] && [ -s "$SAVED" ] || fail "no $1 saved"
  cp "$SAVED" "$OUT/"
}
# check_document FILE MODE: the elements of the saved drawing against the picture's geometry
# (origin 10, 20 mm, half a millimetre a pixel, rows counted from the bottom).
check_document() {
  python3 - "$1" "$2" <<'PY' || fail "mode $2: the drawing does not hold what the panel made"
import re, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
mode = int(sys.argv[2])
geom = text[text.index('<builded_geom>'):text.index('</builded_geom>')]
images = re.findall(r'<Origine X="([^"]+)" Y="([^"]+)" Z="[^"]+">\n<Size X="([^"]+)" Y="([^"]+)"', geom)
points = []
for m in re.finditer(r'SEG XS=(\S+) YS=(\S+) ZS=\S+ XE=(\S+) YE=(\S+)', geom):
    v = list(map(float, m.groups()))
    points += [(v[0], v[1]), (v[2], v[3])]
segments = len(re.findall(r'SEG XS=', geom))
# The cubics (knots 0 0 0 0 1 1 1 1, weights 1) sampled along their length.
poles = []
for block in re.findall(r'SPL DEFINITION.*?</SPL DEFINITION>', geom, re.S):
    c = [tuple(map(float, m)) for m in re.findall(r'<SPL_POLE N="\d+" X="([^"]+)" Y="([^"]+)"', block)]
    assert len(c) == 4, block
    for k in range(11):
        t = k / 10
        b = ((1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3)
        poles.append((sum(b[i] * c[i][0] for i in range(4)), sum(b[i] * c[i][1] for i in range(4))))
circles = [tuple(map(float, m)) for m in re.findall(r'CIRCLE_SCN XS=\S+ YS=\S+ ZS=\S+ XC=(\S+) YC=(\S+)', geom)]
print('mode %d: %d pictures, %d segments, %d cubics, %d circles' % (mode, len(images), segments, len(poles) // 11, len(circles)))
# The picture element first, where the panel placed it, at 20 % opacity.
assert len(images) == 1, images
assert tuple(map(float, images[0])) == (10, 20, 200, 100), images
assert 'Transparency="51d"' in geom
# The disc: centre (60, 70) mm, radius 30; the square: x 130..180, y 45..95 (pixels 240..340
# and rows 50..150 from the bottom, halved, from the origin).
def on_disc(p, tol):
    return ((p[0] - 60) ** 2 + (p[1] - 70) ** 2) ** 0.5 <= 30 + tol
def on_square(p, tol):
    return 130 - tol <= p[0] <= 180 + tol and 45 - tol <= p[1] <= 95 + tol
near = lambda p, tol: on_disc(p, tol) or on_square(p, tol)
if mode == 0:
    assert not points and not poles and not circles
elif mode == 1:
    assert len(circles) > 1000, len(circles)
    assert all(near(c, 1) for c in circles), [c for c in circles if not near(c, 1)][:5]
    assert any(on_disc(c, 0) for c in circles) and any(on_square(c, 0) for c in circles)
else:
    assert points or poles
    assert all(near(p, 1.5) for p in points + poles), [p for p in points + poles if not near(p, 1.5)][:5]
    if mode in (2, 3):
        # Outlines: on the circle and the square's sides, both shapes traced.
        for p in points + poles:
            r = ((p[0] - 60) ** 2 + (p[1] - 70) ** 2) ** 0.5
            side = min(abs(p[0] - 130), abs(p[0] - 180), abs(p[1] - 45), abs(p[1] - 95))
            assert abs(r - 30) <= 1.5 or (on_square(p, 0.6) and side <= 0.6), p
        assert any(on_disc(p, 0) for p in points + poles) and any(on_square(p, 0) for p in points + poles)
        assert segments >= 4
PY
}

for MODE in 0 1 2 3 4; do
  step "mode $MODE: Fichier > Ouvrir shapes.png, the converter's panel"
  start_program "$MODE"
  open_picture
  [ "$MODE" -gt 0 ] && choose_mode "$MODE"
  edit_value $ROW_SIZE "X200 Y7 Z0"
  edit_value $ROW_ORIGIN "X10 Y20 Z0"
  sleep 1
  shot "panel_mode$MODE"
  step "mode $MODE: OK, the result in the drawing"
  at $OK
  gone "^Img2Vec - shapes.png$" 20 || fail "OK left the converter open"
  WIN=$(wait_for "Tornvale V11|Mivo -" 20) || fail "the main window did not come back"
  sleep 2
  xdotool windowactivate --sync "$WIN" 2>/dev/null || true
  sleep 1
  shot "mivo_mode$MODE"
  echo "title after the import: $(xdotool getwindowname "$WIN")"
  save_as "mode$MODE.usi"
  check_document "$SAVED" "$MODE"
  if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then
    convert "$OUT/panel_mode$MODE.png" -crop 1012x612+$((CX - 3))+$((CY - 3)) +repage \
      "$HERE/../../../docs/images/img2vec_panel_mode$MODE.png"
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    convert "$OUT/mivo_mode$MODE.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage \
      "$HERE/../../../docs/images/img2vec_mivo_mode$MODE.png"
  fi
  quit_program
done

step "Annuler: the drawing unchanged, no exchange.usi"
start_program 9
open_picture
choose_mode 2
shot panel_cancel
at $CANCEL
gone "^Img2Vec - shapes.png$" 20 || fail "Annuler left the converter open"
WIN=$(wait_for "Tornvale V11|Mivo -" 20) || fail "the main window did not come back"
sleep 2
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
sleep 1
shot mivo_cancel
LEFT=$(find "$SCRATCH" -name exchange.usi -o -name 'exchange.usi.~new' | head -n 1)
[ -z "$LEFT" ] || fail "an exchange file is left: $LEFT"
# The drawing as it was: saved, it holds no element.
save_as cancel.usi
python3 - "$SAVED" <<'PY' || fail "Annuler changed the drawing"
import re, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
m = re.search(r'<builded_geom>(.*?)</builded_geom>', text, re.S)
body = m.group(1) if m else ''
assert not re.search(r'GRIMAGE|SEG DEFINITION|SPL DEFINITION|CIRCLE DEFINITION|ARC DEFINITION', body), body[:400]
print('Annuler: the drawing holds no element')
PY

step "a cut PNG: the converter says so, nothing is read"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$SCRATCH/cut.png"
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
sleep 1
menu alt+f; xdotool key o
wait_for "^Ouvrir$" 10 >/dev/null || fail "no open dialog"
sleep 1
xdotool key ctrl+a; xdotool type --delay 40 "$SCRATCH/cut.png"; sleep 0.3; xdotool key Return
BOX=$(wait_for "^Img2Vec$" 30) || fail "Img2Vec showed no message"
sleep 1
shot converter_message
xdotool key --window "$BOX" Return 2>/dev/null || xdotool key Return
gone "^Img2Vec$" 20 || fail "the message stays"
WIN=$(wait_for "Tornvale V11|Mivo -" 20) || fail "the main window did not come back"
LEFT=$(find "$SCRATCH" -name exchange.usi | head -n 1)
[ -z "$LEFT" ] || fail "an exchange file is left: $LEFT"
# The failed open leaves the document marked modified (Quitter would ask to save it): ended here.
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "img2vec road: passed"

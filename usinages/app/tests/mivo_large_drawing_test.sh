#!/usr/bin/env bash
# A drawing of 100 000 elements (50 000 lines and 50 000 arcs of 1 to 8 mm over a square of
# 1000 mm) through the real window, in the shipped configuration's OpenGL view: "Fichier >
# Ouvrir" (Ctrl+O) reads it and the view shows it fitted; three wheel notches zoom in about
# the cursor and the view shows the drawing larger, over the whole view; three notches back
# zoom out again and the view shows the whole drawing a little smaller than at first (a notch
# adds or takes 12 % of the scale: 1.12^3 x 0.88^3 = 0.957). The times from the wheel to the
# picture changed are printed (pictures are taken by polling, so they are upper bounds). Then
# "Géometrie > Détruire" and a selection box dragged with the mouse over the middle of the view
# (the view's red pick pen shows the elements inside, none outside); Escape leaves the
# command, the drawing unchanged. Keys, the wheel, the mouse and pixels only (xdotool, import).
#   mivo_large_drawing_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
window_test MIVO_LARGE_IN_X large "$@"

xset r off || true

step "the drawing in the data folder"
DXF="$INSTALL/data/grand_plan.dxf"
awk 'BEGIN {
  srand(132)
  printf "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
  for (i = 0; i < 50000; i++) {
    x = -500 + 1000 * rand(); y = -500 + 1000 * rand(); l = 1 + 7 * rand(); t = 6.283185307 * rand()
    printf "0\nLINE\n8\n0\n10\n%.4f\n20\n%.4f\n30\n0.0\n11\n%.4f\n21\n%.4f\n31\n0.0\n", x, y, x + l * cos(t), y + l * sin(t)
    x = -500 + 1000 * rand(); y = -500 + 1000 * rand(); r = 0.5 + 3.5 * rand(); a = 360 * rand()
    printf "0\nARC\n8\n0\n10\n%.4f\n20\n%.4f\n30\n0.0\n40\n%.4f\n50\n%.3f\n51\n%.3f\n", x, y, r, a, a + 30 + 300 * rand()
  }
  printf "0\nENDSEC\n0\nEOF\n"
}' >"$DXF"

step "start the program"
start_program 1

step "Fichier > Ouvrir the drawing"
xdotool mousemove $((WX + 600)) $((WY + 300)); sleep 0.2
xdotool key --window "$WIN" ctrl+o
DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
sleep 2
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
# The first key opens the name's completion list, which swallows the key after it: a pause.
xdotool type "g"; sleep 1.5
type_text "rand_plan.dxf"; sleep 0.3; xdotool key Return
gone "^Ouvrir$" 20 || fail "the open dialog stays"
for i in $(seq 1 300); do xdotool getwindowname "$WIN" | grep -q grand_plan && break; sleep 0.2; done
xdotool getwindowname "$WIN" | grep -q grand_plan || fail "the title does not name the drawing: $(xdotool getwindowname "$WIN")"
xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null | grep -qi "erreur" && fail "an error message"

# The view's part of the screen, and its pictures: the drawn pixels are the blue ones.
VIEW="600x560+$((WX + 330))+$((WY + 60))"
view_shot() { import -window root -crop "$VIEW" +repage "$OUT/$1.png"; }
drawn() { convert "$OUT/$1.png" -channel B -separate +channel -threshold 60% -format "%[fx:int(mean*w*h+0.5)]" info:; }
# The width of the drawn pixels' box.
drawn_width() { convert "$OUT/$1.png" -channel B -separate +channel -threshold 60% -format "%@" info: | sed 's/x.*//'; }
differ() { compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1 | cut -d' ' -f1 || true; }
# Pictures until the view differs from picture $1 by more than $2 pixels, then until two in a
# row are the same (the repaint is over); the seconds it took on stdout.
settle_from() {
  local from=$1 least=$2 name=$3 start d
  start=$(date +%s.%N)
  for i in $(seq 1 200); do
    view_shot "$name"
    d=$(differ "$from" "$name")
    [ "${d%%.*}" -gt "$least" ] && break
    sleep 0.05
  done
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f\n", b - a }'
  for i in $(seq 1 50); do
    cp "$OUT/$name.png" "$OUT/$name.prev.png"
    sleep 0.3
    view_shot "$name"
    [ "$(differ "$name.prev" "$name")" = 0 ] && break
  done
  rm -f "$OUT/$name.prev.png"
}

step "the whole drawing in the view"
for i in $(seq 1 100); do
  view_shot whole
  [ "$(drawn whole)" -gt 20000 ] && break
  sleep 0.25
done
# Until the picture stands.
for i in $(seq 1 50); do
  cp "$OUT/whole.png" "$OUT/whole.prev.png"; sleep 0.5; view_shot whole
  [ "$(differ whole.prev whole)" = 0 ] && break
done
rm -f "$OUT/whole.prev.png"
n=$(drawn whole)
echo "drawn pixels of the whole drawing: $n"
[ "$n" -gt 20000 ] || fail "the drawing is not shown ($n pixels drawn)"

step "three wheel notches zoom in about the cursor"
xdotool mousemove $((WX + 630)) $((WY + 340)); sleep 0.3
xdotool click 4 click 4 click 4
t=$(settle_from whole 5000 zoomed)
echo "from the wheel to the zoomed picture: at most $t s"
d=$(differ whole zoomed)
z=$(drawn zoomed)
echo "zoomed: $d pixels changed, $z drawn"
[ "${d%%.*}" -gt 5000 ] || fail "the view does not zoom in ($d pixels changed)"
[ "$z" -lt "$n" ] || fail "the zoomed view draws no fewer pixels than the whole drawing ($z, $n)"

step "three notches back: the whole drawing a little smaller than at first"
w0=$(drawn_width whole)
xdotool click 5 click 5 click 5
t=$(settle_from zoomed 5000 back)
echo "from the wheel to the picture zoomed out: at most $t s"
w1=$(drawn_width back)
echo "drawing's width: $w0 pixels at first, $w1 zoomed out again"
[ "$w1" -lt "$w0" ] && [ $((w1 * 100)) -gt $((w0 * 92)) ] || fail "the drawing zoomed out again is $w1 pixels wide, not 0.957 of $w0"
[ "$(drawn back)" -gt "$z" ] || fail "the view zoomed out draws no more pixels than zoomed in"
kill -0 "$PID" 2>/dev/null || fail "the program ended"

step "Géometrie > Détruire: a selection box dragged over the middle of the view"
# Red pixels (the pick pen) of picture $1, inside the region $2 (WxH+X+Y of the view's picture).
reds() { convert "$OUT/$1.png" -crop "$2" +repage -fx "r > 0.8 && g < 0.25 && b < 0.25 ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info:; }
view_shot before_box
menu alt+g; xdotool key d; sleep 1
# The box from (200, 150) to (400, 350) of the view, dragged from its top left corner to the
# right and down (what lies wholly inside it), ended by a click at its far corner.
BX=$((WX + 330 + 200)); BY=$((WY + 60 + 150))
xdotool mousemove "$BX" "$BY"; sleep 0.3; xdotool mousedown 1; sleep 0.2
for s in 1 2 3 4 5 6 7 8; do xdotool mousemove $((BX + s * 25)) $((BY + s * 25)); sleep 0.1; done
xdotool mouseup 1; sleep 0.3
view_shot box_drawn
xdotool click 1
t=$(settle_from box_drawn 2000 selected)
echo "from the click to the picked elements shown: at most $t s"
inside=$(reds selected 180x180+210+160)
outside=$(reds selected 150x150+440+380)
before_inside=$(reds before_box 180x180+210+160)
echo "red pixels: $inside inside the box ($before_inside before), $outside in a region beyond it"
[ "$inside" -gt $((before_inside + 2000)) ] || fail "the elements inside the box are not shown picked ($inside red pixels)"
[ "$outside" -lt 100 ] || fail "elements beyond the box are shown picked ($outside red pixels)"
xdotool key Escape
t=$(settle_from selected 2000 after_escape)
left=$(reds after_escape 180x180+210+160)
echo "after Escape: $left red pixels inside the box"
[ "$left" -lt $((before_inside + 100)) ] || fail "the picks stay shown after Escape ($left red pixels)"
[ "$(differ before_box after_escape)" -lt 50 ] || fail "the drawing after Escape is not the drawing before the command"

step "Fichier > Quitter, the imported drawing not saved"
windows() { xdotool search --onlyvisible --name "." 2>/dev/null | wc -l; }
before=$(windows)
menu alt+f; xdotool key q
# The question whether to save it: its "Non".
for i in $(seq 1 50); do
  [ "$(windows)" -gt "$before" ] && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.2
done
shot quit_question
xdotool key n
for i in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
kill -0 "$PID" 2>/dev/null && fail "the program is still running after Quitter"
wait "$PID" 2>/dev/null || true
echo "large drawing: passed"

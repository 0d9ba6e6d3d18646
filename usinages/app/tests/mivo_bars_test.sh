#!/usr/bin/env bash
# The bars moved by the user in the real program, through three runs: the standard bar taken
# by its gripper to the left edge (a column there, kept after a restart); the construction
# bar beside it, whose pull-out opens right of its button (no room left of it); the standard
# bar dropped over the view (a frame of its own with its title, kept at its place after a
# restart); its title dragged to the top docks it there again.
#   mivo_bars_test.sh MIVO REPO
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
REG="$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg"
fail() { echo "FAIL: $*" >&2; import -window root "$SCRATCH/failed.png" 2>/dev/null || true; [ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"; exit 1; }
start() { start_document "mivo_sample.usi"; }
# Fichier > Quitter; the program ends by itself (the bar layout is written then).
quit() { quit_by_menu; }
# drag X0 Y0 X1 Y1: the left button pressed at one screen point and let go at the other.
drag() {
  xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.2
  xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.2
  xdotool mousemove "$3" "$4"; sleep 0.3; xdotool mouseup 1; sleep 0.8
  xdotool mousemove $((WX + 600)) $((WY + 500)); sleep 0.3
}
# stored NAME: the value NAME of the standard bar (59521) in the stored layout.
stored() {
  awk -v want="$1" "/^\[/ { bar = 0 } /^BarID=dword:59521\$/ { bar = 1 }
    bar && index(\$0, want \"=\") == 1 { sub(/^[^:]*:/, \"\"); print; exit }" "$REG"
}
# found PNG REGION: whether the standard bar'\''s first picture (the new-document sheet, cut
# from the first start) is inside the region WxH+X+Y of the screenshot.
found() {
  convert "$1" -crop "$2" +repage "$SCRATCH/region.png"
  local m
  m=$(compare -metric AE -subimage-search "$SCRATCH/region.png" "$SCRATCH/new_icon.png" null: 2>&1 | cut -d" " -f1 || true)
  [ "${m%%.*}" = "0" ]
}
window_picture() { convert "$1" -crop "1000x700+$WX+$WY" +repage "$2"; }
white_share() {   # the share of white pixels of a region
  convert "$1" -crop "$2" +repage -fill black +opaque white -fill white -opaque white -colorspace Gray \
    -format "%[fx:mean]" info:
}

# ---- run 1: to the left edge -------------------------------------------------------------
start
import -window root "$SCRATCH/start.png"
# The standard bar: first in the row under the menu bar, its gripper at its left end.
convert "$SCRATCH/start.png" -crop 16x16+$((WX + 13))+$((WY + 25)) +repage "$SCRATCH/new_icon.png"
found "$SCRATCH/start.png" "60x40+$WX+$((WY + 18))" || fail "the standard bar is not at the top left at first"
found "$SCRATCH/start.png" "40x600+$WX+$((WY + 50))" && fail "the first picture is on the left already"
# Its gripper, the two ridges left of the first button.
convert "$SCRATCH/start.png" -crop 8x20+$((WX + 0))+$((WY + 24)) +repage -colorspace Gray -format "%[fx:standard_deviation]" info: \
  | awk "{ exit !(\$1 > 0.05) }" || fail "no gripper drawn on the standard bar"
drag $((WX + 4)) $((WY + 33)) $((WX + 5)) $((WY + 120))
import -window root "$SCRATCH/left.png"
found "$SCRATCH/left.png" "40x600+$WX+$((WY + 50))" || fail "the standard bar is not a column at the left edge"
found "$SCRATCH/left.png" "60x30+$((WX + 8))+$((WY + 20))" && fail "the standard bar is still at the top"
window_picture "$SCRATCH/left.png" "$IMAGES_DIR/bars_docked_left.png"
quit
[ "$(stored Side)" = 2 ] && [ "$(stored Floating)" = 0 ] || fail "the layout stored at close is not the left side ($(stored Side), $(stored Floating))"

# ---- run 2: found again; the construction bar beside it and its pull-out --------------------
start
import -window root "$SCRATCH/left2.png"
found "$SCRATCH/left2.png" "40x600+$WX+$((WY + 50))" || fail "after a restart the standard bar is not on the left"
# The construction bar, by the gripper at the top of its column on the right edge, to a column
# of its own right of the standard one.
drag $((WX + 984)) $((WY + 52)) $((WX + 35)) $((WY + 90))
import -window root "$SCRATCH/construction_left.png"
# Its first button (a pull-out) right-clicked: no room left of it, the palette opens right of
# it, over the side panel (white until then).
BEFORE=$(white_share "$SCRATCH/construction_left.png" "18x150+$((WX + 68))+$((WY + 110))")
xdotool mousemove $((WX + 40)) $((WY + 107)); sleep 0.2; xdotool click 3; sleep 0.8
import -window root "$SCRATCH/palette.png"
AFTER=$(white_share "$SCRATCH/palette.png" "18x150+$((WX + 68))+$((WY + 110))")
echo "side panel right of the button: white $BEFORE before, $AFTER with the palette"
awk -v b="$BEFORE" -v a="$AFTER" "BEGIN { exit !(b > 0.9 && a < 0.6) }" || fail "no palette right of the left-docked button"
window_picture "$SCRATCH/palette.png" "$IMAGES_DIR/bars_palette_left.png"
xdotool key Escape; xdotool mousemove $((WX + 600)) $((WY + 500)) click 1; sleep 0.5
# The standard bar, by the gripper at the top of its column, dropped over the view.
drag $((WX + 14)) $((WY + 119)) $((WX + 600)) $((WY + 300))
FLOAT=$(xdotool search --onlyvisible --name "^Standard\$" | head -n 1 || true)
[ -n "$FLOAT" ] || fail "no floating frame named \"Standard\""
eval "$(xdotool getwindowgeometry --shell "$FLOAT")"
FX=$X; FY=$Y; FW=$WIDTH; FH=$HEIGHT
echo "floating frame at $FX,$FY ${FW}x$FH"
[ $FX -le $((WX + 600)) ] && [ $((FX + FW)) -gt $((WX + 600)) ] && [ $FY -le $((WY + 300)) ] && [ $((FY + FH)) -gt $((WY + 300)) ] \
  || fail "the floating frame is not where the bar was let go"
[ $FW -gt $FH ] || fail "the floating bar is not a row"
import -window root "$SCRATCH/floating.png"
found "$SCRATCH/floating.png" "${FW}x$FH+$FX+$FY" || fail "the floating frame does not show the bar"
window_picture "$SCRATCH/floating.png" "$IMAGES_DIR/bars_floating.png"
quit
[ "$(stored Floating)" = 1 ] && [ "$(stored XPos)" = "$FX" ] && [ "$(stored YPos)" = "$FY" ] \
  || fail "the stored floating place is not the frame'\''s ($(stored Floating) $(stored XPos),$(stored YPos))"

# ---- run 3: floating at its place again; dragged by its title to the top ---------------------
start
FLOAT=$(xdotool search --onlyvisible --name "^Standard\$" | head -n 1 || true)
[ -n "$FLOAT" ] || fail "after a restart the standard bar does not float"
eval "$(xdotool getwindowgeometry --shell "$FLOAT")"
[ "$X,$Y" = "$FX,$FY" ] || fail "after a restart the floating frame is at $X,$Y, not $FX,$FY"
drag $((X + 20)) $((Y + 5)) $((WX + 400)) $((WY + 25))
xdotool search --onlyvisible --name "^Standard\$" >/dev/null 2>&1 && fail "the floating frame stays after the drop on the top"
import -window root "$SCRATCH/top.png"
found "$SCRATCH/top.png" "600x30+$WX+$((WY + 20))" || fail "the standard bar is not in the top row"
quit
[ "$(stored Side)" = 0 ] && [ "$(stored Floating)" = 0 ] || fail "the layout stored at close is not the top"
echo "bars: left, restart, palette right of the button, floating, restart, top"
'
echo "1 passed, 0 failed"

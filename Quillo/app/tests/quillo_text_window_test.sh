#!/usr/bin/env bash
# The text window of the real sketcher on a real X server: a double click on a text entity
# opens "Choose Text and Font" at (100, 100) with a client area of 350 x 180 pixels (no window
# manager runs, so the window is its client area), the OK button's frame at (266, 7) of it.
#   quillo_text_window_test.sh QUILLO FIXTURE REPO [SHOTS]
set -euo pipefail
QUILLO=$1
FIXTURE=$2
REPO=$3
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
sketcher_home text-window "${4:-}"
"$FIXTURE" text "$SCRATCH/data/temp/exchange.qilo"

in_x '
start "$SCRATCH/data/temp/exchange.qilo"
trap stop EXIT
wait_state splash 0 300
sleep 0.5
# The text entity stands at the model origin.
double_at 0 0
W=$(wait_visible "^Choose Text and Font$")
sleep 0.8
import -window root "$SHOTS/text_window.png"
eval "$(xwininfo -id "$W" | awk -F: "/Absolute upper-left X/ { print \"X=\" \$2 } /Absolute upper-left Y/ { print \"Y=\" \$2 }
  /^ *Width/ { print \"WIDTH=\" \$2 } /^ *Height/ { print \"HEIGHT=\" \$2 }" | tr -d " ")"
echo "the text window: ${WIDTH} x ${HEIGHT} at ($X, $Y)"
[ "$WIDTH" = 350 ] && [ "$HEIGHT" = 180 ] || { echo "the client area is not 350 x 180"; exit 1; }
[ "$X" = 100 ] && [ "$Y" = 100 ] || { echo "the window is not at (100, 100)"; exit 1; }
# The OK button (266, 7, 70 x 23): the first pixel off the window face along its middle row
# and its middle column.
face=$(convert "$SHOTS/text_window.png" -crop 1x1+$((X + 340))+$((Y + 100)) +repage txt:- | tail -n 1 | grep -o "#[0-9A-F]\{6\}")
first() { convert "$SHOTS/text_window.png" -crop "$1" +repage txt:- | tail -n +2 | grep -v "$face" | head -n 1 | cut -d: -f1; }
LEFT=$(first "20x1+$((X + 256))+$((Y + 18))" | cut -d, -f1)
TOP=$(first "1x12+$((X + 301))+$((Y + 0))" | cut -d, -f2)
echo "the OK button starts at ($((256 + LEFT)), $TOP) of the client area"
[ "$((256 + LEFT))" = 266 ] && [ "$TOP" = 7 ] || { echo "the OK button is not at (266, 7)"; exit 1; }
xdotool key Escape
'
echo "the text window test passed"

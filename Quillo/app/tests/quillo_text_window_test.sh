#!/usr/bin/env bash
# The text window of the real sketcher on a real X server: a double click on a text entity
# opens "Choose Text and Font" at (100, 100) with a client area of 350 x 180 pixels (no window
# manager runs, so the window is its client area), the OK button's frame at (266, 7) of it.
#   quillo_text_window_test.sh QUILLO FIXTURE REPO [SHOTS]
set -euo pipefail
QUILLO=$1
FIXTURE=$2
REPO=$3
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/quillo-text-window-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
SHOTS=${4:-$SCRATCH/shots}
mkdir -p "$SHOTS" "$SCRATCH/home/.config/mivo/registry" "$SCRATCH/data/data" "$SCRATCH/data/conf" \
  "$SCRATCH/data/temp" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
printf '[Software\\KALDO]\nDirData=sz:%s\n' "$SCRATCH/data" >"$SCRATCH/home/.config/mivo/registry/software.kaldo.reg"
"$FIXTURE" text "$SCRATCH/data/temp/exchange.qilo"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run" LANG=fr_FR.UTF-8 LC_NUMERIC=C QUILLO_STATE_FILE="$SCRATCH/state"
unset LC_ALL LC_MESSAGES QT_QPA_PLATFORM
export QUILLO SCRATCH SHOTS

bash "$REPO/usinages/app/tests/xrun.sh" -screen 0 1280x800x24 -- bash -c '
set -euo pipefail
state() { grep "^$1=" "$SCRATCH/state" 2>/dev/null | tail -n 1 | cut -d= -f2- || true; }
"$QUILLO" "$SCRATCH/data/temp/exchange.qilo" >>"$SCRATCH/quillo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
for i in $(seq 1 300); do [ "$(state splash)" = 0 ] && break; sleep 0.1; done
[ "$(state splash)" = 0 ] || { echo "the sketcher did not start"; exit 1; }
sleep 0.5
# The text entity stands at the model origin: its screen position from the view state.
P=$(awk -v s="$(state scale)" -v o="$(state origin)" -v c="$(state client)" -v k="$(state view_screen)" "BEGIN {
  split(o, O, \" \"); split(c, C, \"x\"); split(k, K, \" \");
  px = -O[1] * s; py = -O[2] * s;
  rx = (px >= 0) ? int(px + 0.5) : -int(-px + 0.5); ry = (py >= 0) ? int(py + 0.5) : -int(-py + 0.5);
  printf \"%d %d\", K[1] + rx + int(C[1] / 2), K[2] + int(C[2] / 2) - ry }")
xdotool mousemove $P; sleep 0.3
xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.3
xdotool click --repeat 2 --delay 80 1
W=""
for i in $(seq 1 100); do W=$(xdotool search --onlyvisible --name "^Choose Text and Font$" 2>/dev/null | head -n 1 || true); [ -n "$W" ] && break; sleep 0.1; done
[ -n "$W" ] || { echo "no text window"; import -window root "$SHOTS/fail.png"; exit 1; }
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

#!/usr/bin/env bash
# The real sketcher on an X server of its own, driven by its keys and menus as a user drives
# it: the start-ups (no argument with its splash, a folder, a sketch, a damaged file), the
# About, the settings dialog, the open dialog with its preview, "Sauver et retourner à Mivo"
# and "Retourner à Mivo sans sauver". Pictures go to SHOTS (a scratch folder unless given);
# the program's state file says what it did.
#   quillo_window_test.sh QUILLO FIXTURE REPO [SHOTS]
set -euo pipefail
QUILLO=$1
FIXTURE=$2
REPO=$3
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
sketcher_home window "${4:-}"
"$FIXTURE" slot "$SCRATCH/data/data/slot.qilo"
"$FIXTURE" damaged "$SCRATCH/data/data/damaged.qilo"

in_x '
# 1. No argument: a new sketch in the data folder and the splash until a key.
start
SPLASH=$(wait_visible "^Quillo$")
MAIN=$(wait_visible " - Quillo$")
sleep 1.0
[ -n "$(visible "^Quillo$")" ] || { echo "the splash closed before 7 s without input"; exit 1; }
[ "$(state splash_time)" = 7000 ] || { echo "splash time $(state splash_time)"; exit 1; }
[ "$(state document)" = "$SCRATCH/data/data/new.qilo" ] || { echo "new sketch $(state document)"; exit 1; }
[ "$(state pane0)" = "Prêt. (pour l'"'"'aide, appuyez sur F1)" ] || { echo "pane 0: $(state pane0)"; exit 1; }
UP=$(now)
xdotool key shift
wait_state splash 0
echo "a key closed the splash after $(elapsed "$UP") s"
# The type of sketches for the desktop.
grep -q "MimeType=application/x-quillo-sketch;" "$XDG_DATA_HOME/applications/quillo.desktop"
grep -q "<comment>Quillo.Document</comment>" "$XDG_DATA_HOME/mime/packages/quillo-document.xml"
# "&?" > "&A propos de Quillo...": the same dialog, modal, with OK.
menu question 2
ABOUT=$(wait_visible "^A propos de Quillo$")
sleep 0.4
shot quillo-about.png
xdotool key Return
sleep 0.4
[ -z "$(visible "^A propos de Quillo$")" ] || { echo "the About stays"; exit 1; }
# "Configuration" > "Réglages": the settings dialog, left with Escape (the file unchanged).
menu f 5 5
SETTINGS=$(wait_visible "^Configuration des parametres")
sleep 0.4
shot quillo-settings.png
xdotool key Escape
sleep 0.4
[ -z "$(visible "^Configuration des parametres")" ] || { echo "the settings dialog stays"; exit 1; }
[ ! -e "$SCRATCH/data/conf/Quillo.cfg" ] || { echo "Cancel wrote the settings"; exit 1; }
stop

# 1b. Without input the splash closes by itself after its seven seconds.
UP=$(now)
start
wait_visible "^Quillo$" >/dev/null
for i in $(seq 1 150); do [ "$(state splash)" = 0 ] && break; sleep 0.1; done
T=$(elapsed "$UP")
echo "without input the splash closed after $T s"
awk -v t="$T" "BEGIN { exit !(t >= 6.8 && t <= 11) }" || { echo "not about 7 s"; exit 1; }
stop

# 2. A folder followed by "/.": a new sketch, the splash gone at once, the exchange folder kept.
UP=$(now)
start "$SCRATCH/data/temp/."
MAIN=$(wait_visible " - Quillo$")
wait_state splash 0
T=$(elapsed "$UP")
echo "with a folder the splash closed after $T s"
awk -v t="$T" "BEGIN { exit !(t < 5) }" || { echo "the splash stays"; exit 1; }
[ "$(state argument)" = "$SCRATCH/data/temp/." ] || exit 1
[ "$(state entities)" = 0 ] || exit 1
stop

# 3. A damaged sketch: the message, then the empty sketch.
start "$SCRATCH/data/data/damaged.qilo"
MAIN=$(wait_visible " - Quillo$")
for i in $(seq 1 50); do grep -q "^message=" "$SCRATCH/state" && break; sleep 0.1; done
grep "^message=" "$SCRATCH/state" | grep -q "damaged.qilo" || { echo "no message about the damaged file"; exit 1; }
[ "$(state entities)" = 0 ] || exit 1
kill -0 "$PID"
stop

# 4. The slot: opened, fitted, solved; the main window and the File menu.
cp "$SCRATCH/data/data/slot.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state pane1 " Systeme parfaitement contraint."
[ "$(state entities)" = 4 ] || exit 1
[ "$(state scale)" != "0.0028346456692913387" ] || { echo "not fitted"; exit 1; }
sleep 0.5
shot quillo-main.png
xdotool key alt+f
sleep 0.6
shot quillo-file-menu.png
xdotool key Escape
sleep 0.3
# "Sauver et retourner à Mivo": exchange.qilo (with its preview) and exchange.usi, then the end.
menu f 1
ended
grep -q "^<PREVIEW_DATA" "$SCRATCH/data/temp/exchange.qilo"
grep -c "DEFINITION" "$SCRATCH/data/temp/exchange.usi" | grep -qx 4 || { echo "exchange.usi:"; cat "$SCRATCH/data/temp/exchange.usi"; exit 1; }
[ "$(state document)" = "$SCRATCH/data/temp/exchange.qilo" ] || exit 1
cp "$SCRATCH/data/temp/exchange.qilo" "$SCRATCH/data/data/saved.qilo"
# Its preview: a 255 x 255 PNG.
perl -0777 -ne '"'"'if (/<PREVIEW_DATA version="1\.0">\n(.{8})/s) { my ($lo, $hi) = unpack("VV", $1);
  print substr($_, $+[1], $lo); }'"'"' "$SCRATCH/data/temp/exchange.qilo" >"$SCRATCH/preview.png"
pngcheck "$SCRATCH/preview.png" | grep -q "(255x255," || { pngcheck "$SCRATCH/preview.png"; echo "no 255 x 255 preview"; exit 1; }

# 5. "&Ouvrir..." with the open dialog showing the preview of the saved sketch, then "Retourner à
# Mivo sans sauver" right after the open: nothing asked, exchange.qilo kept.
start "$SCRATCH/data/temp/."
MAIN=$(wait_visible " - Quillo$")
wait_state splash 0
menu f 4
OPEN=$(wait_visible "^Ouvrir")
sleep 1.0
eval "$(xdotool getwindowgeometry --shell "$OPEN")"
# The list: a click on its empty part, then its first file (damaged.qilo: no picture) and the
# next one (saved.qilo, saved by the sketcher: its picture).
xdotool mousemove $((X + 200)) $((Y + HEIGHT - 150)) click 1
sleep 0.5
xdotool key Home
sleep 0.3
xdotool key Down
sleep 1.0
shot quillo-open-preview.png
# The pane right of the list holds a picture: colours of more than one kind.
convert "$SHOTS/quillo-open-preview.png" -crop "240x240+$((X + WIDTH - 270))+$((Y + 60))" +repage \
  -colorspace Gray -format "%[fx:standard_deviation]" info: >"$SCRATCH/spread"
awk -v s="$(cat "$SCRATCH/spread")" "BEGIN { exit !(s > 0.02) }" || { echo "no preview ($(cat "$SCRATCH/spread"))"; exit 1; }
xdotool key Return
wait_state document "$SCRATCH/data/data/saved.qilo"
wait_state pane1 " Systeme parfaitement contraint."
[ "$(state sketch_folder)" = "$SCRATCH/data/data" ] || exit 1
menu f 2
ended
[ -e "$SCRATCH/data/temp/exchange.qilo" ] || { echo "exchange.qilo deleted"; exit 1; }
! grep -q "^message=" "$SCRATCH/state" || { echo "a question was asked"; exit 1; }
echo "the sketcher test passed"
'

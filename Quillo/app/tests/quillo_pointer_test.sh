#!/usr/bin/env bash
# The real sketcher under the pointer: started without an argument it shows its splash for
# seven seconds, and a mouse press on the splash closes it at once, as does a press of the
# right button on the main window; the toolbars' buttons and a palette's, with the pointer
# resting on them, show their tooltips (the text after the line break of the command's
# prompt) while pane 0 of the status bar shows the prompt. Pictures go to SHOTS (a scratch folder unless given).
#   quillo_pointer_test.sh QUILLO REPO [SHOTS]
set -euo pipefail
QUILLO=$1
REPO=$2
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
sketcher_home pointer "${3:-}"

in_x '
# 1. A left press on the splash closes it long before its seven seconds.
UP=$(now)
start
SPLASH=$(wait_visible "^Quillo$")
MAIN=$(wait_visible " - Quillo$")
[ "$(state splash_time)" = 7000 ] || { echo "splash time $(state splash_time)"; exit 1; }
# A plain second (no wait for the program to settle): the press must come well within the
# seven seconds of the splash on a loaded machine too.
MIVO_SETTLE=0 sleep 1.0
[ "$(state splash)" = 1 ] || { echo "the splash closed without input"; exit 1; }
shot quillo-splash.png
eval "$(xdotool getwindowgeometry --shell "$SPLASH")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)); sleep 0.2
PRESS=$(now)
xdotool click 1
wait_state splash 0 30
echo "a press on the splash closed it after $(elapsed "$PRESS") s"
# Before its seven seconds, which begin when it shows (after UP): the press closed it, not the time.
within 7 "$UP" "the start, the press and the splash closed"
[ -z "$(visible "^Quillo$")" ] || { echo "the splash window stays shown"; exit 1; }
[ "$(state entities)" = 0 ] || { echo "the press reached the sketch"; exit 1; }
stop

# 2. A right press on the main window (its view, away from the splash) closes it too.
UP=$(now)
start
SPLASH=$(wait_visible "^Quillo$")
MAIN=$(wait_visible " - Quillo$")
MIVO_SETTLE=0 sleep 1.0
[ "$(state splash)" = 1 ] || { echo "the splash closed without input"; exit 1; }
set -- $(state view_screen)
xdotool mousemove $(($1 + 20)) $(($2 + 20)); sleep 0.2
xdotool click 3
wait_state splash 0 30
within 7 "$UP" "the start, the press on the main window and the splash closed"
stop

# 3. The tooltips and prompts of buttons of the three toolbars, the pointer resting on each.
start "$SCRATCH/data/temp/."
MAIN=$(wait_visible " - Quillo$")
wait_state splash 0
sleep 0.5
# button COMMAND: the centre of the command'"'"'s button on the screen.
button() { state buttons | tr " " "\n" | sed -n "s/^$1:\([0-9-]*\),\([0-9-]*\)$/\1 \2/p"; }
hover() {
  local p; p=$(button "$1")
  [ -n "$p" ] || { echo "no button $1 in \"$(state buttons)\""; exit 1; }
  # From the view onto the button, as the pointer comes.
  set -- $(state view_screen)
  xdotool mousemove $(($1 + 300)) $(($2 + 200)); sleep 0.3
  xdotool mousemove $p; sleep 0.1
  xdotool mousemove_relative 1 0; sleep 0.1
}
while IFS="|" read -r id prompt tip picture; do
  hover "$id"
  wait_state pane0 "$prompt" 40
  wait_state tooltip "$tip" 60
  echo "$id: \"$tip\""
  [ -z "$picture" ] || shot "$picture"
done <<"EOF"
57600|Crée un nouveau document|Nouveau|
57603|Enregistre le document actif|Enregistrer|quillo-tooltip-save.png
57643|Annule la dernière action|Annuler|
30002|Zoom optimal pour l'"'"'ensemble de la géometrie|Recadre|
30003|Affiche\desaffiche les constructions|Affiche/desafficche les constructions|
30004|Affiche/Désaffiche les contraintes|Affiche/Désaffiche les contraintes|
30101|Création de segment|Création Segment|
30130|Création d'"'"'une cote|Cotes|quillo-tooltip-dimension.png
30106|Détruire une entitée|Détruire|
30112|Informations sur entité|Infos Entité|
EOF
# A right click on the segment button opens its palette; its entries have their tooltips too.
p=$(button 30101)
xdotool mousemove $p; sleep 0.3; xdotool click 3
for i in $(seq 1 30); do [ -n "$(state palette)" ] && break; sleep 0.1; done
palette() { state palette | tr " " "\n" | sed -n "s/^$1:\([0-9-]*\),\([0-9-]*\)$/\1 \2/p"; }
for entry in "30101|Création de segment|Création Segment" "30162|Création ligne de construction|Créer ligne"; do
  IFS="|" read -r id prompt tip <<<"$entry"
  q=$(palette "$id")
  [ -n "$q" ] || { echo "no entry $id in the palette \"$(state palette)\""; fail_shot; exit 1; }
  set -- $q
  xdotool mousemove $(($1 - 10)) "$2"; sleep 0.2
  xdotool mousemove "$1" "$2"; sleep 0.1
  xdotool mousemove_relative 1 0
  wait_state pane0 "$prompt" 40
  wait_state tooltip "$tip" 60
  echo "palette $id: \"$tip\""
done
shot quillo-tooltip-palette.png
xdotool key Escape
sleep 0.3
# The pointer back on the view: no tooltip.
set -- $(state view_screen)
xdotool mousemove $(($1 + 300)) $(($2 + 200)); sleep 0.3
xdotool mousemove_relative 1 0
wait_state tooltip "" 60
stop
echo "the pointer test passed"
'

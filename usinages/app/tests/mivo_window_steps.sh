# Sourced by the window tests that drive the real program by keys and clicks (xdotool) in a
# scratch installation ($INSTALL, $SCRATCH, $OUT set by the test): failing with a picture and
# the logs, steps, pictures, window waits, clicks at a window's places, typing, starting the
# program past its splash, its menus and quitting it. relaunch_in_x first makes that scratch
# installation and runs the test again on an X server of its own.

# relaunch_in_x FLAG PREFIX SCRIPT BIN OUT: the installation of BIN (the program, its
# configuration folders, the plug-ins linked) in a scratch folder with a home of its own, then
# SCRIPT BIN OUT again with FLAG=1 on an X server; its status.
relaunch_in_x() {
  local flag=$1 prefix=$2 script=$3 bin=$4 out=$5 d
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-$prefix-XXXXXX")
  trap 'rm -rf "$SCRATCH"' EXIT
  INSTALL="$SCRATCH/install/bin"
  mkdir -p "$INSTALL" "$SCRATCH/home" "$SCRATCH/run"
  chmod 700 "$SCRATCH/run"
  cp "$bin/mivo" "$INSTALL/"
  for d in conf data pp_config NC_Programs FontSyst; do
    [ -e "$bin/$d" ] && cp -r "$bin/$d" "$INSTALL/"
  done
  ln -s "$bin/pps" "$INSTALL/pps"
  mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
  rm -f "$INSTALL/NC_Programs"/*
  export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
  export XDG_RUNTIME_DIR="$SCRATCH/run"
  unset QT_QPA_PLATFORM
  export INSTALL SCRATCH OUT="$out" "$flag=1"
  "$(dirname "${BASH_SOURCE[0]}")/xrun.sh" -screen 0 1600x1000x24 -- bash "$script" "$bin" "$out"
}
# window_test FLAG PREFIX MIVO_BIN_DIR OUT: the test's arguments (BIN, OUT, OUT emptied of
# pictures); outside the X server the test is run again there (relaunch_in_x) and ends with its
# status.
window_test() {
  BIN=$(cd "$3" && pwd)
  OUT=$4
  mkdir -p "$OUT"
  rm -f "$OUT"/*.png
  if [ -z "${!1:-}" ]; then
    relaunch_in_x "$1" "$2" "$0" "$BIN" "$OUT"
    exit $?
  fi
}
ROAD=WINDOW
. "$(dirname "${BASH_SOURCE[0]}")/steps_core.sh"
# These tests' steps are not numbered; their pictures are named as the test names them.
step() { STEP=$1; echo "step: $1"; }
shot() { import -window root "$OUT/$1.png"; }
# start_program N [DOCUMENT]: the program started (log mivoN.log), optionally on DOCUMENT.
start_program() { start_mivo "Tornvale V11|Mivo -" "$SCRATCH/mivo$1.log" ${2:+"$2"}; }
menu() {
  xdotool mousemove $((WX + 700)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.3
  xdotool key "$1"; sleep 0.8
}
quit_program() {
  menu alt+f; xdotool key q
  for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$PID" 2>/dev/null && fail "the program is still running after Quitter"
  wait "$PID" 2>/dev/null || true
}

# The pages of the side panel opened from "&Géometrie", ITEM the menu item's place ("X Y" from
# the window's corner). geometry_menu: the menu opened; item_checked: the check mark left of the
# item (dark pixels in the item's first 20 pixels); open_page: the item clicked.
geometry_menu() { menu alt+g; sleep 0.5; }
item_checked() {
  local ix iy
  read -r ix iy <<<"$ITEM"
  import -window root -crop 20x16+$((WX + 110))+$((WY + iy - 8)) "$SCRATCH/mark.png"
  [ "$(convert "$SCRATCH/mark.png" -colorspace gray -threshold 50% -format "%[fx:mean<0.99]" info:)" = 1 ]
}
open_page() {
  local ix iy
  geometry_menu
  read -r ix iy <<<"$ITEM"
  xdotool mousemove $((WX + ix)) $((WY + iy)); sleep 0.3; xdotool click 1; sleep 1.5
}
# press "X Y": a click at a place of the main window, from its corner.
press() {
  local px py
  read -r px py <<<"$1"
  xdotool mousemove $((WX + px)) $((WY + py)); sleep 0.3; xdotool click 1; sleep 1
}
# save_as NAME: "Fichier > Enregistrer sous" into the data folder, a copy in $OUT.
save_as() {
  menu alt+f; xdotool key s
  wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
  sleep 1
  xdotool key ctrl+a; type_text "$1"; sleep 0.3; xdotool key Return
  gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
  sleep 1
  [ -s "$INSTALL/data/$1" ] || fail "no $1 in $INSTALL/data"
  cp "$INSTALL/data/$1" "$OUT/"
}
# line_y_equals_x: a polyline Y = X drawn by "Outils > Fonctions Mathematiques" ("Polyline" in
# the group "Type d'entité générée", then OK); DX, DY the dialog's corner, at its clicks.
line_y_equals_x() {
  local dlg
  menu alt+o; xdotool key Down Down Down Return 2>/dev/null || true
  dlg=$(wait_for "^Fonctions Mathematiques$" 10) || fail "no curve dialog"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dlg")"; DX=$X; DY=$Y
  at 158 74; xdotool key X; sleep 0.3
  at 175 211; at 162 248
  gone "^Fonctions Mathematiques$" 10 || fail "the curve dialog stays"
  sleep 0.5
}
# at X Y: a click at a place of the dialog whose corner is DX, DY.
at() { xdotool mousemove $((DX + $1)) $((DY + $2)); sleep 0.2; xdotool click 1; sleep 0.5; }

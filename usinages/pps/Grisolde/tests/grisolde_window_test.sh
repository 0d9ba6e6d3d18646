#!/usr/bin/env bash
# Grisolde in the real program, through its window: a scratch installation of the build whose
# first machine uses Grisolde.so with "grisolde.dpp -e -m" (the configuration window at every
# run, the machine's number handed on), the shop document opened on the command line, Ctrl+E
# (Fichier > Execution Post-processeur), the window's "OK", the proposed "NC_Programs/part1.MPR"
# accepted. The panel program must be the tests' shop_default.mpr but for the machine's start
# height, handed to the telvo beside the program (a recorder here) with its full path and the
# machine token; the screenshots go to OUT.
#   grisolde_window_test.sh BUILD_BIN_DIR REPO OUT
set -uo pipefail
BIN=$(cd "$1" && pwd)
REPO=$(cd "$2" && pwd)
OUT=$3
HERE="$REPO/usinages/pps/Grisolde/tests"
mkdir -p "$OUT"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/grisolde-window-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL=$SCRATCH/install/bin
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config FontSyst; do [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"; done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data" "$INSTALL/pp_config"
sed -i '0,/<postprocessor name="[^"]*" options="[^"]*"\/>/s//<postprocessor name="Grisolde.so" options="grisolde.dpp -e -m"\/>/' \
  "$INSTALL/conf/machines.mch"
sed -i '0,/ext_file="[^"]*"/s//ext_file=""/' "$INSTALL/conf/machines.mch"
cp "$HERE/fixtures/grisolde_defaults.dpp" "$INSTALL/pp_config/grisolde.dpp"
cp "$REPO/testdata/documents/pp_shop.usi" "$INSTALL/data/part1.usi"
printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done >"%s/telvo.args"\n' "$SCRATCH" >"$INSTALL/telvo"
chmod +x "$INSTALL/telvo"
export HOME=$SCRATCH/home XDG_CONFIG_HOME=$SCRATCH/home/.config XDG_DATA_HOME=$SCRATCH/home/.local/share
export XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export INSTALL OUT
xvfb-run -a -s "-noreset -screen 0 1600x1000x24" bash -c '
shot() { import -window root "$OUT/$1.png" 2>/dev/null || true; }
wait_name() { local w=""; for i in $(seq 1 150); do w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1);
  [ -n "$w" ] && break; sleep 0.2; done; echo "$w"; }
"$INSTALL/mivo" "$INSTALL/data/part1.usi" >"$OUT/mivo.log" 2>&1 &
PID=$!
WIN=$(wait_name "part1")
[ -n "$WIN" ] || { echo "no main window"; kill $PID; exit 1; }
sleep 3
xdotool key --window "$WIN" shift
sleep 1
shot 01_document
xdotool windowactivate --sync "$WIN" 2>/dev/null
xdotool key --window "$WIN" ctrl+e
CFG=$(wait_name "Configuration Post-processeurs")
[ -n "$CFG" ] || { echo "no configuration window"; shot 02_no_window; kill $PID; exit 1; }
sleep 1
shot 02_configuration_window
xdotool windowactivate --sync "$CFG" 2>/dev/null
xdotool key Return
SAVE=""
for i in $(seq 1 150); do
  SAVE=$(xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do [ "$w" != "$WIN" ] && echo "$w"; done | head -1)
  [ -n "$SAVE" ] && [ "$SAVE" != "$CFG" ] && break; sleep 0.2
done
sleep 1
shot 03_save_dialog
[ -n "$SAVE" ] && { xdotool windowactivate --sync "$SAVE" 2>/dev/null; xdotool key Return; }
for i in $(seq 1 100); do [ -s "$INSTALL/NC_Programs/part1.MPR" ] && break; sleep 0.2; done
sleep 2
shot 04_after_the_run
cp "$INSTALL/NC_Programs/part1.MPR" "$OUT/" 2>/dev/null
kill $PID 2>/dev/null; wait $PID 2>/dev/null; true'
[ -s "$OUT/part1.MPR" ] || { echo "no panel program"; exit 1; }
for i in $(seq 1 50); do [ -s "$SCRATCH/telvo.args" ] && break; sleep 0.1; done
printf '%s\n' "$INSTALL/NC_Programs/part1.MPR" "-m:1" | cmp - "$SCRATCH/telvo.args" ||
  { echo "telvo was given:"; cat "$SCRATCH/telvo.args" 2>/dev/null; exit 1; }
# The installed machine starts at Z 400, the tests' at 100: the first element of each contour
# starts there.
sed 's/^Z=400\.000\r$/Z=100.000\r/' "$OUT/part1.MPR" >"$SCRATCH/part1.MPR"
if cmp "$SCRATCH/part1.MPR" "$HERE/fixtures/shop_default.mpr"; then
  echo "part1.MPR: the expected panel program"
else
  diff <(tr -d '\r' <"$SCRATCH/part1.MPR") <(tr -d '\r' <"$HERE/fixtures/shop_default.mpr") | head -40
  exit 1
fi

#!/usr/bin/env bash
# The lathe's road, walked through the real window as a user walks it: the installed "Tour"
# activated, a shaft's half profile (a DXF) made a turning profile with its material side, the
# turning cycles of the page with the installed lathe tools, the paths drawn, the program
# post-processed on the lathe's configuration and played by LinuxCNC's rs274 (G18, G7), its
# motion compared with the part drawn (never into it) and with the passes the drawing gives.
# A scratch installation of the build and a fresh home, the program on an X server of its own.
# With "dessous" the same shaft is drawn below the axis (its radius as negative Y): the same
# program is expected.
#   lathe_road_test.sh MIVO_BIN_DIR REPO OUT [dessous]
set -euo pipefail
BIN=$(cd "$1" && pwd)
REPO=$(cd "$2" && pwd)
OUT=$3
LOWER=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
command -v rs274 >/dev/null 2>&1 || { echo "rs274 (LinuxCNC) is not installed: the lathe road is skipped"; exit 77; }
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.ngc "$OUT"/*.out

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-lathe-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
# Telvo receives the program: its machine box shows the machine the program was written for.
[ -x "$BIN/telvo" ] || { echo "no telvo beside mivo in $BIN"; exit 1; }
cp "$BIN/telvo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
if [ "$LOWER" = dessous ]; then
  # The drawing's Y values (group codes 20 and 21 of its lines) negated.
  DRAWING=arbredessous
  awk '{ print; if ($0 ~ /^ *2[01]$/) { getline; v = $0 + 0; print (v == 0 ? "0.0" : -v) } }' \
    "$HERE/arbre.dxf" >"$INSTALL/data/$DRAWING.dxf"
  grep -q -- "-20" "$INSTALL/data/$DRAWING.dxf" || { echo "the drawing below the axis was not made"; exit 1; }
else
  DRAWING=arbre
  cp "$HERE/arbre.dxf" "$INSTALL/data/arbre.dxf"
fi
# The shaft is saved under the name of the example the data folder ships: that copy goes.
rm -f "$INSTALL/data/${DRAWING}_tour.usi"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Telvo writes its state (its machine box) to a file of the test.
export TELVO_STATE_FILE="$SCRATCH/telvo.state"
mkdir -p "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE REPO DRAWING LOWER
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/lathe_road_steps.sh"

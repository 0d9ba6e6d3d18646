#!/usr/bin/env bash
# The worktop road: a worktop 1000 x 500 with a sink bowl and two holes of 6, its origin on its
# back edge (worktop_road.py draws it), machined as a new user machines it through the real
# window, every field left as the dialogs offer it: the tap holes drilled, the bowl pocketed
# ("Escargot") with the installed D16 mill, the worktop contoured outside with the D10.
# "Fichier > Execution Post-processeur" on the installed "Fraiseuse", and the NC file played by
# LinuxCNC's rs274 and checked against the drawing (worktop_road.py check): every feed move
# below the top inside the region its machining may cut, no rapid through the worktop, the
# bowl's floor cleared. The cycles' plunge point as they come, "Position Fixe" X 0 Y 0, lies on
# the back edge, where neither the pocket nor the contour may go down. Screenshots go to OUT.
#   worktop_road_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
command -v rs274 >/dev/null || { echo "no rs274: skipped"; exit 77; }
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.ngc "$OUT"/*.out

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-worktop-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
python3 "$HERE/worktop_road.py" dxf "$INSTALL/data/plan_evier.dxf"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No editor for the NC file: the desktop's default for plain text is a program that ends.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=None\nExec=true %%f\nMimeType=text/plain;text/x-gcode;application/x-neo-geo-pocket-color-rom;\n' \
  >"$XDG_DATA_HOME/applications/none-road.desktop"
printf '[Default Applications]\ntext/plain=none-road.desktop\ntext/x-gcode=none-road.desktop\napplication/x-neo-geo-pocket-color-rom=none-road.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/worktop_road_steps.sh"

#!/usr/bin/env bash
# The dome road: a facet model machined as a new user machines it, through the real window.
# A binary STL of a dome (dome_stl.py) in the data folder of a scratch installation of the
# build; "Fichier > Ouvrir" on it, "Edition" of the model from the tree's popup, a machining
# "Balayage Plans Paralleles" with the installed D6 ball mill and every other value left as
# it comes, "Fichier > Execution Post-processeur" on the installed "Fraiseuse", and the NC
# file played by LinuxCNC's rs274 and measured against the analytic dome (dome_check.py):
# every feed point on or above the surface by the tool radius, the passes stopping at the
# model's edge above its floor, every rapid above the model. Screenshots go to OUT. With
# DOME_STL_TEXT=1 the model is a text STL of the same triangles.
#   dome_road_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.ngc "$OUT"/*.out

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-dome-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
# DOME_STL_TEXT=1: the same dome as a text STL.
python3 "$HERE/dome_stl.py" "$INSTALL/data/dome.stl" ${DOME_STL_TEXT:+--text}
# The machined dome is saved under the name of the example the data folder ships: that copy goes.
rm -f "$INSTALL/data/dome_plans_paralleles.usi"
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
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/dome_road_steps.sh"

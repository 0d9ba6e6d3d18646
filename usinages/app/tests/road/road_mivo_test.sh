#!/usr/bin/env bash
# The road of a machined part through the window, where a new user meets the tool database,
# the simulation, hole picking over drawn tool paths, a change of machine and the shape
# sheets: a scratch installation of the build (its data: tools, machines, pp_config) with the
# road's part as the road test saves it (drilled, pocketed and contoured on the "Fraiseuse"),
# a fresh home, the program on an X server of its own, driven by menus, keys, clicks and
# dialog captions (xdotool). Screenshots of each step go to the output folder.
#   road_mivo_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.iso

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-road2-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst formes; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
cp "$HERE/road_part_machined.usi" "$INSTALL/data/plaque_machine.usi"
# The drawing as a package ships it, in a folder of its own outside the data folder.
mkdir -p "$SCRATCH/usr/share/mivo-demo"
cp "$HERE/road_part.dxf" "$SCRATCH/usr/share/mivo-demo/plaque_demo.dxf"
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
"$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/road_mivo_steps.sh"

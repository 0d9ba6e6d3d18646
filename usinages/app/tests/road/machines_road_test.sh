#!/usr/bin/env bash
# The shipped machines road: the example plate of the installation's data folder opened in the
# real program, then for each machine of the shipped database "Outils > Bd Machines", its row of
# the list, "Activer", "OK", and "Fichier > Execution Post-processeur" (Ctrl+E) with the proposed
# file accepted; each program is checked in its own dialect (rs274 for the RS274NGC mill). Then
# the example shaft opened from the data folder on the "Tour", its program played by rs274 in
# lathe mode against the drawn shaft, and the machined dome (a facet model) on the "Fraiseuse",
# measured against the analytic dome, and the engraved text on the "Fraiseuse" (text_check.py);
# the plate with an island and tapped holes on each mill (plate_check.py measures the RS274NGC
# program against the drawn plate, the other dialects show their tapping), and the V-carved text
# on each mill, the router and the panel centre (vcarve_check.py against the text ImageMagick
# draws in the same font).
# Screenshots go to OUT.
# With STEPS (text_road_steps.sh) the same installation walks those steps instead.
#   machines_road_test.sh MIVO_BIN_DIR OUT [STEPS]
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
STEPS=${3:-machines_road_steps.sh}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.log

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-machines-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs"
[ -f "$INSTALL/data/plaque_contour_poche_percages.usi" ] || { echo "the build ships no example plate"; exit 1; }
[ -f "$INSTALL/data/arbre_tour.usi" ] || { echo "the build ships no example shaft"; exit 1; }
[ -f "$INSTALL/data/dome_plans_paralleles.usi" ] || { echo "the build ships no example facet model"; exit 1; }
[ -f "$INSTALL/data/texte_grave.usi" ] || { echo "the build ships no example engraved text"; exit 1; }
[ -f "$INSTALL/data/plaque_ilot_taraudages.usi" ] || { echo "the build ships no example plate with an island and tapped holes"; exit 1; }
[ -f "$INSTALL/data/texte_vcarve.usi" ] || { echo "the build ships no example V-carved text"; exit 1; }
command -v rs274 >/dev/null 2>&1 || { echo "rs274 (LinuxCNC) is not installed"; exit 1; }
# Telvo beside the program: a recorder of the programs handed to it.
printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done >>"%s/telvo.args"\n' "$SCRATCH" >"$INSTALL/telvo"
chmod +x "$INSTALL/telvo"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No editor for the NC files: the desktop's default for plain text is a program that ends.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=None\nExec=true %%f\nMimeType=text/plain;text/x-gcode;application/x-neo-geo-pocket-color-rom;\n' \
  >"$XDG_DATA_HOME/applications/none-road.desktop"
printf '[Default Applications]\ntext/plain=none-road.desktop\ntext/x-gcode=none-road.desktop\napplication/x-neo-geo-pocket-color-rom=none-road.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/$STEPS"

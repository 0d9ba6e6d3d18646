#!/usr/bin/env bash
# Documents whose programs the post-processors used to cut, through the real program's window on
# the shipped machines: for each, a fresh start, "Outils > Bd Machines" with the machine's row,
# "Activer", "OK", the document opened by "Fichier > Ouvrir" (Ctrl+O) from the data folder,
# Ctrl+E and the proposed file accepted. Each program is read back by LinuxCNC's rs274 (the
# router's own words mapped as its tests map them) and must be accepted to its end, cut, and
# carry no rapid with a feed word (the router wrote "G0 Z2 F1" after the 40 x 20 pocket's
# plunge); the router drills the holes of the tilted frame by their moves, with no canned cycle
# along Z (G83). Screenshots and the programs go to OUT.
#   generated_documents_window_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../../../.." && pwd)
ROAD=$REPO/usinages/app/tests/road
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.out "$OUT"/*.ngc
command -v rs274 >/dev/null 2>&1 || { echo "rs274 (LinuxCNC) is not installed"; exit 1; }
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/pps-generated-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
cp "$REPO/testdata/documents/profile_40x20_pocket.usi" "$REPO/testdata/documents/rotary_planes.usi" "$INSTALL/data/"
# Telvo beside the program: a recorder of the programs handed to it.
printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done >>"%s/telvo.args"\n' "$SCRATCH" >"$INSTALL/telvo"
chmod +x "$INSTALL/telvo"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No editor for the NC files: the desktop's default for plain text is a program that ends.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=None\nExec=true %%f\nMimeType=text/plain;text/x-gcode;\n' \
  >"$XDG_DATA_HOME/applications/none-pps.desktop"
printf '[Default Applications]\ntext/plain=none-pps.desktop\ntext/x-gcode=none-pps.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE ROAD
exec "$ROAD/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- \
  bash "$HERE/generated_documents_window_steps.sh"

#!/usr/bin/env bash
# The road from a drawing to an NC program, walked through the real window as a user walks it:
# a scratch installation of the build (its data: tools, machines, pp_config, NC_Programs) and a
# fresh home, the program on an X server of its own, driven only by keys, menu accelerators,
# clicks and dialog captions (xdotool). Screenshots of each step go to the output folder.
#   road_test.sh MIVO_BIN_DIR REPO OUT [--images]
# Switches (environment):
#   MIVO_ROAD_PP_STEPS=1     post-processing of the shop document with its own machine;
#   MIVO_ROAD_RS274=1        post-processing of the road's part on the installed "Fraiseuse"
#                            (Ostravel.so, pp_config/ISO_Fraisage.dpp) and LinuxCNC's rs274 on
#                            its NC file: on once that configuration writes RS274NGC.
set -euo pipefail
BIN=$1
REPO=$2
OUT=$3
IMAGES=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
rm -f "$OUT"/*.png

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-road-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
# The installation as the build lays it out, the program beside its data.
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
ln -s "$BIN/pps" "$INSTALL/pps"
mkdir -p "$INSTALL/NC_Programs"
mkdir -p "$INSTALL/data"
cp "$HERE/road_part.dxf" "$INSTALL/data/plaque_4_trus.dxf"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The desktop's editor for NC files (xdg-open's choice), as a machinist's desktop has one: the
# suite's own NC editor of the build. ".ngc" is known to the shared MIME database as a
# cartridge image; plain text as well.
if [ -x "$BIN/telvo" ]; then
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
  printf '[Desktop Entry]\nType=Application\nName=Telvo\nExec=%s %%f\nMimeType=application/x-neo-geo-pocket-color-rom;text/plain;text/x-gcode;\n' \
    "$BIN/telvo" >"$XDG_DATA_HOME/applications/telvo-road.desktop"
  printf '[Default Applications]\napplication/x-neo-geo-pocket-color-rom=telvo-road.desktop\ntext/plain=telvo-road.desktop\ntext/x-gcode=telvo-road.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
fi
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE IMAGES REPO
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/road_steps.sh"

#!/usr/bin/env bash
# The import road: drawings opened through the real window as a user opens them, each in a
# fresh start of a scratch installation of the build: an assembly of OpenCASCADE (one box
# placed three times) and a DXF whose texts carry the control codes of the format. Each is
# opened with "Fichier > Ouvrir" and saved again as DXF with "Fichier > Enregistrer sous";
# the saved drawing shows what came in; then the same two files under names no reader takes
# (.txt, .Step), which open by their first bytes. Screenshots go to OUT.
#   import_road_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
rm -f "$OUT"/*.png

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-import-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$SCRATCH"' EXIT
INSTALL="$SCRATCH/install/bin"
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data FontSyst; do
  [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"
done
mkdir -p "$INSTALL/data"
cp "$HERE/import_boxes.stp" "$INSTALL/data/boxes.stp"
cp "$HERE/import_codes.dxf" "$INSTALL/data/codes.dxf"
# The same files under names no reader takes: they open by their first bytes.
cp "$HERE/import_codes.dxf" "$INSTALL/data/plan_atelier.txt"
cp "$HERE/import_boxes.stp" "$INSTALL/data/boites.Step"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export INSTALL SCRATCH OUT HERE
exec "$HERE/../xrun.sh" -screen 0 1600x1000x24 -ardelay 60000 -arinterval 60000 -- bash "$HERE/import_road_steps.sh"

#!/usr/bin/env bash
# A post-processor plug-in in the real program, by hand (no CTest): a scratch installation of the
# build whose first machine uses the plug-in with a configuration of its tests, a fresh home, the
# shop document opened on the command line, then Ctrl+E (Fichier > Execution Post-processeur) and
# the proposed name accepted. The NC file and screenshots go to OUT; the file is compared with
# the expected one.
#   real_program_run.sh BUILD_BIN_DIR OUT PLUGIN CONFIG NC_NAME EXPECTED [MCH_EDIT...]
# PLUGIN is the machine's post-processor name ("Taumbrel.so"), CONFIG the .dpp copied into
# pp_config and named in the options, NC_NAME the file name the run proposes ("part1.HNC");
# each MCH_EDIT is a sed expression applied to the first machine's lines (its datas line is line 4).
set -uo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
PLUGIN=$3
CONFIG=$4
NC_NAME=$5
EXPECTED=$6
shift 6
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../../../.." && pwd)
mkdir -p "$OUT"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/pp-demo-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL=$SCRATCH/install/bin
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do [ -e "$BIN/$d" ] && cp -r "$BIN/$d" "$INSTALL/"; done
ln -s "$BIN/pps" "$INSTALL/pps"
[ -e "$BIN/telvo" ] && ln -s "$BIN/telvo" "$INSTALL/telvo"
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
rm -f "$INSTALL/NC_Programs"/*
DPP=$(basename "$CONFIG")
sed -i "0,/<postprocessor name=\"[^\"]*\" options=\"[^\"]*\"\/>/s//<postprocessor name=\"$PLUGIN\" options=\"$DPP\"\/>/" "$INSTALL/conf/machines.mch"
sed -i '0,/ext_file="[^"]*"/s//ext_file=""/' "$INSTALL/conf/machines.mch"
for e in "$@"; do sed -i "1,28{$e}" "$INSTALL/conf/machines.mch"; done
cp "$CONFIG" "$INSTALL/pp_config/$DPP"
cp "$REPO/testdata/documents/pp_shop.usi" "$INSTALL/data/part1.usi"
export HOME=$SCRATCH/home XDG_CONFIG_HOME=$SCRATCH/home/.config XDG_DATA_HOME=$SCRATCH/home/.local/share
export XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export INSTALL OUT NC_NAME
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
shot() { import -window root "$OUT/$1.png" 2>/dev/null || true; }
others() { xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do [ "$w" != "$WIN" ] && echo "$w"; done; }
"$INSTALL/mivo" "$INSTALL/data/part1.usi" >"$OUT/mivo.log" 2>&1 &
PID=$!
WIN=""
for i in $(seq 1 120); do WIN=$(xdotool search --onlyvisible --name "part1" 2>/dev/null | head -1); [ -n "$WIN" ] && break; sleep 0.5; done
[ -n "$WIN" ] || { echo "no main window"; kill $PID; exit 1; }
sleep 3
shot 01_document
xdotool key --window "$WIN" ctrl+e
sleep 3
shot 02_save_dialog
DLG=$(others | head -1)
[ -n "$DLG" ] && { xdotool windowactivate --sync "$DLG" 2>/dev/null; xdotool key Return; }
for i in $(seq 1 50); do [ -s "$INSTALL/NC_Programs/$NC_NAME" ] && break; sleep 0.2; done
sleep 4
shot 03_editor_after_the_run
cp "$INSTALL/NC_Programs/$NC_NAME" "$OUT/" 2>/dev/null
kill $PID 2>/dev/null; wait $PID 2>/dev/null; true'
[ -s "$OUT/$NC_NAME" ] || { echo "no NC file"; exit 1; }
cmp "$OUT/$NC_NAME" "$EXPECTED" && echo "$NC_NAME: the expected program"

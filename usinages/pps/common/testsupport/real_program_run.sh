#!/usr/bin/env bash
# A post-processor plug-in in the real program, through its window: a scratch installation of
# the build whose first machine uses the plug-in with a configuration of its tests, a fresh home,
# the shop document opened on the command line, then Ctrl+E (Fichier > Execution
# Post-processeur) and the proposed name accepted in "Enregistrer sous". The NC file must equal
# the expected one byte for byte; screenshots and the program's log go to OUT.
#   real_program_run.sh BUILD_BIN_DIR OUT PLUGIN CONFIG NC_NAME EXPECTED [MCH_EDIT...]
# PLUGIN is the machine's post-processor name ("Taumbrel.so"), CONFIG the .dpp copied into
# pp_config and named in the options, NC_NAME the file name the run proposes ("part1.HNC");
# each MCH_EDIT is a sed expression applied to the first machine's lines (its datas line is line 4).
# PPS_REAL_DOCUMENT names another document of testdata/documents than pp_shop.usi; EXPECTED "-"
# leaves the file in OUT for the caller to judge.
# Exit status 0 only when the run wrote the expected file.
set -euo pipefail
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
rm -f "$OUT"/*.png "$OUT/$NC_NAME" "$OUT/mivo.log"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/pp-run-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
INSTALL=$SCRATCH/install/bin
mkdir -p "$INSTALL" "$SCRATCH/home"
cp "$BIN/mivo" "$INSTALL/"
for d in conf data pp_config NC_Programs FontSyst; do
  if [ -e "$BIN/$d" ]; then cp -r "$BIN/$d" "$INSTALL/"; fi
done
ln -s "$BIN/pps" "$INSTALL/pps"
if [ -e "$BIN/telvo" ]; then ln -s "$BIN/telvo" "$INSTALL/telvo"; fi
mkdir -p "$INSTALL/NC_Programs" "$INSTALL/data"
rm -f "$INSTALL/NC_Programs"/*
DPP=$(basename "$CONFIG")
MCH=$INSTALL/conf/machines.mch
sed -i "0,/<postprocessor name=\"[^\"]*\" options=\"[^\"]*\"\/>/s//<postprocessor name=\"$PLUGIN\" options=\"$DPP\"\/>/" "$MCH"
sed -i '0,/ext_file="[^"]*"/s//ext_file=""/' "$MCH"
for e in "$@"; do sed -i "1,28{$e}" "$MCH"; done
grep -q "<postprocessor name=\"$PLUGIN\" options=\"$DPP\"/>" "$MCH" ||
  { echo "the first machine of $MCH was not set to $PLUGIN" >&2; exit 1; }
cp "$CONFIG" "$INSTALL/pp_config/$DPP"
cp "$REPO/testdata/documents/${PPS_REAL_DOCUMENT:-pp_shop.usi}" "$INSTALL/data/part1.usi"
export HOME=$SCRATCH/home XDG_CONFIG_HOME=$SCRATCH/home/.config XDG_DATA_HOME=$SCRATCH/home/.local/share
export XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export INSTALL OUT NC_NAME

"$REPO/usinages/app/tests/xrun.sh" -screen 0 1600x1000x24 -- bash -c '
set -uo pipefail
shot() { import -window root "$OUT/$1.png" 2>/dev/null || true; }
fail() { shot failed; echo "$*" >&2; tail -20 "$OUT/mivo.log" >&2 2>/dev/null; exit 1; }
# shown TITLE SECONDS: the id of the first visible window whose name matches TITLE.
shown() {
  local id="" i
  for i in $(seq 1 $(($2 * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 $PID 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
"$INSTALL/mivo" "$INSTALL/data/part1.usi" >"$OUT/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null; wait $PID 2>/dev/null" EXIT
WIN=$(shown "part1" 60) || fail "no main window naming part1"
# A key to the main window closes the start-up splash.
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
  xdotool key --window "$WIN" shift 2>/dev/null || true
  sleep 0.2
done
sleep 1
shot 01_document
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
xdotool key --window "$WIN" ctrl+e
DLG=$(shown "^Enregistrer sous$" 20) || fail "Ctrl+E asked no NC file name"
sleep 1
shot 02_save_dialog
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
xdotool key Return
NC="$INSTALL/NC_Programs/$NC_NAME"
for i in $(seq 1 150); do [ -s "$NC" ] && break; kill -0 $PID 2>/dev/null || break; sleep 0.2; done
[ -s "$NC" ] || fail "the run wrote no $NC_NAME; NC_Programs: $(ls "$INSTALL/NC_Programs")"
# The file is complete once its size holds for a second.
last=-1
for i in $(seq 1 60); do
  size=$(stat -c %s "$NC")
  [ "$size" = "$last" ] && break
  last=$size
  sleep 1
done
shot 03_after_the_run
kill -0 $PID 2>/dev/null || fail "the program ended during the run"
cp "$NC" "$OUT/"'
[ "$EXPECTED" = "-" ] && exit 0
cmp "$OUT/$NC_NAME" "$EXPECTED" || { echo "$NC_NAME differs from $EXPECTED" >&2; exit 1; }
echo "$NC_NAME: the expected program"

#!/usr/bin/env bash
# The DXF open timed in the real program's window: a drawing of N random lines (dxf_bench's
# generator), opened through Ctrl+O, the type "Dxf" and the file chosen in the list; the time
# from the Return that opens it to the window's title naming it (polled every 10 ms), beside
# dxf_bench's own read and check of the same file, once at the start and before each round.
#   open_dxf_window.sh BIN REPO [N, 40000] [rounds, 3]
# BIN is the build's bin folder (mivo and dxf_bench).
set -euo pipefail
BIN=$1
REPO=$2
N=${3:-40000}
ROUNDS=${4:-3}
MIVO="$BIN/mivo"
source "$REPO/usinages/app/tests/mivo_test_lib.sh"
make_installation opengl
DRAW="$SCRATCH/drawings"
mkdir -p "$DRAW"
printf '<Mivo_Configuration_file V="1.0">\n<graphic_library="opengl"/>\n<usi_folder="%s"/>\n</Mivo_Configuration_file>\n' \
  "$DRAW" >"$INSTALL/bin/conf/Mivo.cfg"
NAME="lines$N"
"$BIN/dxf_bench" lines "$N" "$DRAW/$NAME.dxf"
echo "reader alone (dxf_bench read, ezdxf beside):"
"$BIN/dxf_bench" read "$DRAW/$NAME.dxf"
export NAME DRAW ROUNDS BIN
run_in_x bash -c '
set -euo pipefail
source "'"$REPO"'/usinages/app/tests/mivo_test_lib.sh"
now() { date +%s.%N; }
for round in $(seq 1 "$ROUNDS"); do
  # The reader alone again before each round: its time moves with the load of the machine.
  READ=$("$BIN/dxf_bench" read "$DRAW/$NAME.dxf" | grep "$NAME" | cut -d"|" -f6 | tr -d " ")
  ${PERF_OUT:+perf record -F 200 --call-graph dwarf,16384 -o "$PERF_OUT"} "$INSTALL/bin/mivo" >"$SCRATCH/mivo.log" 2>&1 &
  PID=$!
  WIN=$(wait_window "Mivo -|tornvale V11")
  close_splash "$WIN"
  sleep 1
  xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN" || true
  xdotool key --window "$WIN" ctrl+o
  DLG=""
  for i in $(seq 1 100); do
    DLG=$(xdotool search --onlyvisible --name "^Ouvrir$" 2>/dev/null | head -n 1 || true)
    [ -n "$DLG" ] && break
    sleep 0.2
  done
  [ -n "$DLG" ] || { echo "no open dialog"; exit 1; }
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  # The type "Dxf" (second of the list), then the one file in the list.
  xdotool mousemove $((X + 300)) $((Y + HEIGHT - 22)) click 1
  sleep 0.7
  xdotool key Home Down Return
  sleep 0.7
  xdotool mousemove $((X + 200)) $((Y + HEIGHT - 150)) click 1
  sleep 0.3
  xdotool key Home
  sleep 0.5
  T0=$(now)
  xdotool key Return
  for i in $(seq 1 30000); do
    xdotool getwindowname "$WIN" 2>/dev/null | grep -q "$NAME" && break
    [ -n "${TRACE:-}" ] && [ $((i % 20)) = 0 ] && import -window root "$TRACE/t$i.png"
    sleep 0.01
  done
  T1=$(now)
  xdotool getwindowname "$WIN" | grep -q "$NAME" || { import -window root "$SCRATCH/notopened.png"; echo "not opened"; exit 1; }
  OPEN=$(echo "$T1 - $T0" | bc)
  echo "round $round: ReadDxfFile $READ s, Ctrl+O open of $NAME.dxf in the window: $OPEN s, open / read $(echo "scale=2; $OPEN / $READ" | bc)"
  [ -n "${SHOT:-}" ] && { sleep 1; import -window root "$SHOT"; }
  # The drawing is modified: the program would ask; it is ended instead (perf, when it runs
  # the program, ends with it).
  kill -INT $PID 2>/dev/null || true
  sleep 2
  kill $PID 2>/dev/null || true
  pkill -P $PID 2>/dev/null || true
  wait $PID 2>/dev/null || true
done
'

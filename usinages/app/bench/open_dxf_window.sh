#!/usr/bin/env bash
# The DXF open timed in the real program's window: a drawing of N random lines (dxf_bench's
# generator), opened through Ctrl+O, the type "Dxf" and the file chosen in the list; the time
# from the Return that opens it to the window's title naming it (polled every 10 ms), beside
# dxf_bench's own read and check of the same file at the start. Each round reads the file
# READS times with dxf_bench's ReadDxfFile alone and opens it OPENS times in the program, each
# read and each open in a process of its own; the round's ratio is its least open over its
# least read (the medians beside), so that a moment of load on the machine moves neither side
# alone.
#   [CORE=N] [READS=5] [OPENS=3] [FILE=drawing.dxf] [EZDXF=1] open_dxf_window.sh BIN REPO [N, 40000] [rounds, 3]
# FILE opens that drawing instead of the random lines; EZDXF adds to each round ezdxf's
# readfile of the file (python3-ezdxf, in a process of its own) and the open's ratio to it.
# BIN is the build's bin folder (mivo and dxf_bench). With CORE, the program runs on those
# processors and dxf_bench on the first of them (taskset), the X server and xdotool elsewhere. PERF_OUT records the
# whole program under perf, PERF_OPEN only the open (perf attached from the Return to the title).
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
if [ -n "${FILE:-}" ]; then
  NAME=$(basename "$FILE" .dxf)
  cp "$FILE" "$DRAW/$NAME.dxf"
else
  NAME="lines$N"
  "$BIN/dxf_bench" lines "$N" "$DRAW/$NAME.dxf"
fi
echo "reader alone (dxf_bench read, ezdxf beside):"
"$BIN/dxf_bench" read "$DRAW/$NAME.dxf"
READS=${READS:-5}
OPENS=${OPENS:-3}
# CORE: one processor or a list ("13", "10-13"); the program runs on the list, the reader on
# the first processor of it.
PIN=""
PIN1=""
[ -n "${CORE:-}" ] && { PIN="taskset -c $CORE"; PIN1="taskset -c ${CORE%%[-,]*}"; }
export NAME DRAW ROUNDS BIN READS OPENS PIN PIN1 EZDXF
run_in_x bash -c '
set -euo pipefail
source "'"$REPO"'/usinages/app/tests/mivo_test_lib.sh"
now() { date +%s.%N; }
# least and median of a list of numbers
least() { tr " " "\n" | grep . | sort -g | head -n 1; }
median() { tr " " "\n" | grep . | sort -g | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"; }
open_once() {
  ${PERF_OUT:+perf record -F ${PERF_FREQ:-200} --call-graph dwarf,16384 -o "$PERF_OUT"} $PIN "$INSTALL/bin/mivo" >"$SCRATCH/mivo.log" 2>&1 &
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
  # PERF_OPEN: a profile of the program from the Return to the title, the open alone.
  [ -n "${PERF_OPEN:-}" ] && { perf record -F ${PERF_FREQ:-2000} --call-graph dwarf,8192 -p $PID -o "$PERF_OPEN" >/dev/null 2>&1 & PERFPID=$!; sleep 1; }
  T0=$(now)
  xdotool key Return
  for i in $(seq 1 30000); do
    xdotool getwindowname "$WIN" 2>/dev/null | grep -q "$NAME" && break
    [ -n "${TRACE:-}" ] && [ $((i % 20)) = 0 ] && import -window root "$TRACE/t$i.png"
    sleep 0.01
  done
  T1=$(now)
  [ -n "${PERF_OPEN:-}" ] && { kill -INT $PERFPID; wait $PERFPID || true; }
  xdotool getwindowname "$WIN" | grep -q "$NAME" || { import -window root "$SCRATCH/notopened.png"; echo "not opened"; exit 1; }
  echo "$T1 - $T0" | bc
  [ -n "${SHOT:-}" ] && { sleep 1; import -window root "$SHOT"; }
  # The drawing is modified: the program would ask; it is ended instead (perf, when it runs
  # the program, ends with it).
  kill -INT $PID 2>/dev/null || true
  sleep 2
  kill $PID 2>/dev/null || true
  pkill -P $PID 2>/dev/null || true
  wait $PID 2>/dev/null || true
}
for round in $(seq 1 "$ROUNDS"); do
  # The reader alone, READS times before the round, each in a process of its own like each
  # open of the program (a first read, its memory fresh from the system).
  READ=""
  for r in $(seq 1 "$READS"); do
    READ="$READ$($PIN1 "$BIN/dxf_bench" reads 1 "$DRAW/$NAME.dxf" | grep "^ReadDxfFile" | cut -d: -f2)"
  done
  OPEN=""
  for o in $(seq 1 "$OPENS"); do OPEN="$OPEN $(open_once | tail -n 1)"; done
  RL=$(echo $READ | least); RM=$(echo $READ | median); OL=$(echo $OPEN | least); OM=$(echo $OPEN | median)
  if [ -n "${EZDXF:-}" ]; then
    EZ=$(/usr/bin/python3 -c "import time,sys,ezdxf;t=time.time();ezdxf.readfile(sys.argv[1]);print(\"%.3f\" % (time.time()-t))" "$DRAW/$NAME.dxf")
    echo "round $round: ezdxf readfile s: $EZ; least open / ezdxf $(echo "scale=2; $OL / $EZ" | bc)"
  fi
  echo "round $round: ReadDxfFile s:$READ; Ctrl+O open of $NAME.dxf s:$OPEN; least open / least read $OL / $RL = $(echo "scale=2; $OL / $RL" | bc), median / median $(echo "scale=2; $OM / $RM" | bc)"
done
'

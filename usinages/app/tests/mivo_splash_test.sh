#!/usr/bin/env bash
# The start-up splash of the real program, timed on its window: without input it closes by
# itself seven seconds after it came up; a key given to the main window, or a click on the
# splash, closes it at once.
#   mivo_splash_test.sh MIVO REPO
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

make_installation opengl
cp "$REPO/testdata/documents/pp_shop.usi" "$HOMEDIR/pp_shop.usi"

# The times are read while the program starts: plain sleeps (MIVO_SETTLE=0), never a wait
# for the program to settle.
MIVO_SETTLE=0 run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
now() { date +%s.%N; }
splash_up() { xdotool search --onlyvisible --name "^Mivo V11$" 2>/dev/null | head -n 1; }
# start: the program on the document; SPLASH the splash window, UP the time it was seen.
start() {
  "$INSTALL/bin/mivo" "'"$HOMEDIR/pp_shop.usi"'" >>"$SCRATCH/mivo.log" 2>&1 &
  PID=$!
  SPLASH=""
  # Until the splash shows or the program has ended (a hang guard of 300 s).
  for i in $(seq 1 6000); do
    SPLASH=$(splash_up || true)
    [ -n "$SPLASH" ] && break
    kill -0 $PID 2>/dev/null || break
    sleep 0.05
  done
  UP=$(now)
  [ -n "$SPLASH" ] || { echo "no splash"; tail -n 20 "$SCRATCH/mivo.log"; exit 1; }
}
# gone_within SECONDS: the seconds until the splash left the screen (fails after SECONDS).
gone_within() {
  local end
  end=$(awk -v t="$(now)" -v s="$1" "BEGIN { printf \"%.3f\", t + s }")
  while [ -n "$(splash_up || true)" ]; do
    awk -v t="$(now)" -v e="$end" "BEGIN { exit !(t > e) }" && { echo "the splash stays"; return 1; }
    sleep 0.05
  done
  awk -v a="$UP" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }"
}
stop() {
  kill $PID 2>/dev/null || true
  wait $PID 2>/dev/null || true
}

# Without input: closed by the idle processing once its seven seconds are over, not before.
start
T=$(gone_within 15)
echo "without input the splash closed after $T s"
awk -v t="$T" "BEGIN { exit !(t >= 6.5 && t <= 9.5) }" || { echo "not about 7 s"; exit 1; }
# The main window stays, painted and not waiting for the splash.
xdotool search --onlyvisible --name "pp_shop.usi" >/dev/null || { echo "no main window"; exit 1; }
stop

# A key given to the main window.
start
WIN=$(wait_window "pp_shop.usi")
sleep 0.5
[ -n "$(splash_up || true)" ] || { echo "the splash closed before the key"; exit 1; }
UP=$(now)
xdotool key --window "$WIN" shift
T=$(gone_within 3)
echo "a key closed the splash after $T s"
stop

# A click on the splash.
start
wait_window "pp_shop.usi" >/dev/null
sleep 0.5
[ -n "$(splash_up || true)" ] || { echo "the splash closed before the click"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$SPLASH")"
UP=$(now)
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3)) click 1
T=$(gone_within 3)
echo "a click closed the splash after $T s"
stop
'
echo "1 passed, 0 failed"

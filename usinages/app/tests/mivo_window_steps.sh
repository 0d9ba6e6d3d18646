# Sourced by the window tests that drive the real program by keys and clicks (xdotool) in a
# scratch installation ($INSTALL, $SCRATCH, $OUT set by the test): failing with a picture and
# the logs, steps, pictures, window waits, clicks at a window's places, typing, starting the
# program past its splash, its menus and quitting it.
STEP=""
fail() {
  import -window root "$OUT/failed.png" 2>/dev/null || true
  echo "FAILED at \"$STEP\": $*" >&2
  for l in "$SCRATCH"/mivo*.log; do [ -f "$l" ] && { echo "== $l" >&2; tail -20 "$l" >&2; }; done
  exit 1
}
step() { STEP=$1; echo "step: $1"; }
shot() { import -window root "$OUT/$1.png"; }
wait_for() {
  local id="" i
  for i in $(seq 1 $((${2:-20} * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
gone() {
  local i
  for i in $(seq 1 $((${2:-20} * 5))); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# click_in WINDOW DX DY: a click at a place of a window, from its top-left corner.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)); sleep 0.2; xdotool click 1; sleep 0.5
}
type_text() {
  local t=$1 k c
  for ((k = 0; k < ${#t}; k++)); do
    c=${t:k:1}
    case "$c" in " ") c=space ;; -) c=minus ;; .) c=period ;; _) c=underscore ;; esac
    xdotool key "$c"; sleep 0.1
  done
}
start_program() {
  "$INSTALL/mivo" ${2:+"$2"} >"$SCRATCH/mivo$1.log" 2>&1 &
  PID=$!
  WIN=$(wait_for "Tornvale V11|Mivo -" 60) || fail "no main window"
  for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
    xdotool key --window "$WIN" shift 2>/dev/null || true
    sleep 0.2
  done
  xdotool windowactivate --sync "$WIN" 2>/dev/null || true
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WX=$X; WY=$Y
}
menu() {
  xdotool mousemove $((WX + 700)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.3
  xdotool key "$1"; sleep 0.8
}
quit_program() {
  menu alt+f; xdotool key q
  for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$PID" 2>/dev/null && fail "the program is still running after Quitter"
  wait "$PID" 2>/dev/null || true
}

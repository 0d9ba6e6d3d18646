# Shared by the window tests of the real sketcher, sourced in the shell that runs on the X
# server: the waits for windows and for the program's state file ($SCRATCH/state, written by
# the program under QUILLO_STATE_FILE), the program started and ended ($QUILLO, its log in
# $SCRATCH/quillo.log), pictures into $SHOTS, menus by their keys and the screen position of
# a model point. A failed wait puts the screen into $SHOTS/fail.png.

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }"; }
# within SECONDS START WHAT: WHAT took less than SECONDS since START.
within() {
  local t; t=$(elapsed "$2")
  echo "$3: $t s"
  awk -v t="$t" -v m="$1" "BEGIN { exit !(t < m) }" || { echo "$3 took more than $1 s"; exit 1; }
}
shot() { import -window root "$SHOTS/$1"; }
fail_shot() { import -window root "$SHOTS/fail.png" 2>/dev/null || true; }

# visible NAME: the first shown window whose name matches NAME (a regular expression), or "".
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id="" i
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; fail_shot; exit 1; }
  echo "$id"
}
wait_gone() {
  local i
  for i in $(seq 1 300); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  echo "the window \"$1\" stays" >&2; fail_shot; exit 1
}

# state KEY: the last value the program reported for KEY; wait_state KEY VALUE [TENTHS].
state() { grep "^$1=" "$SCRATCH/state" 2>/dev/null | tail -n 1 | cut -d= -f2- || true; }
wait_state() {
  local i
  for i in $(seq 1 "${3:-100}"); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "state $1 is \"$(state "$1")\", not \"$2\"" >&2; fail_shot; exit 1
}

# start [ARGS...]: the sketcher on ARGS, PID its process, once it has written its state.
start() {
  local i
  rm -f "$SCRATCH/state"
  "$QUILLO" "$@" >>"$SCRATCH/quillo.log" 2>&1 &
  PID=$!
  for i in $(seq 1 100); do [ -s "$SCRATCH/state" ] && break; sleep 0.1; done
}
# ended: the program ended by itself within 10 s.
ended() {
  local i
  for i in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || { wait "$PID" || true; return 0; }; sleep 0.1; done
  echo "the program did not end" >&2; exit 1
}
stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }

# menu LETTER [RIGHT] DOWN: a menu of the window $MAIN opened by its mnemonic (then RIGHT
# menus further right, which open with their first entry active), its entry reached with the
# arrow keys and taken with Return.
menu() {
  local right=0 down=$2 i
  [ $# -gt 2 ] && { right=$2; down=$(($3 - 1)); }
  xdotool windowfocus "$MAIN" 2>/dev/null || true
  sleep 0.2
  xdotool key "alt+$1"
  sleep 0.5
  for i in $(seq 1 "$right"); do xdotool key Right; sleep 0.1; done
  for i in $(seq 1 "$down"); do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.6
}

# at X Y: the screen position of a model point (micrometres), from the view state the program
# reports: centred pixels (x - origin) * scale rounded, y upwards, about the client area's centre.
at() {
  local scale origin client corner
  scale=$(state scale); origin=$(state origin); client=$(state client); corner=$(state view_screen)
  awk -v x="$1" -v y="$2" -v s="$scale" -v o="$origin" -v c="$client" -v k="$corner" "BEGIN {
    split(o, O, \" \"); split(c, C, \"x\"); split(k, K, \" \");
    px = x - O[1]; py = y - O[2]; px = px * s; py = py * s;
    rx = (px >= 0) ? int(px + 0.5) : -int(-px + 0.5); ry = (py >= 0) ? int(py + 0.5) : -int(-py + 0.5);
    printf \"%d %d\", K[1] + rx + int(C[1] / 2), K[2] + int(C[2] / 2) - ry }"
}
# The pointer moved onto the point and nudged (the view hears a move there), then a click.
click_at() {
  local p; p=$(at "$1" "$2")
  xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25
  xdotool click 1; sleep 0.4
}
double_at() {
  local p; p=$(at "$1" "$2")
  xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25
  xdotool click --repeat 2 --delay 80 1; sleep 0.5
}

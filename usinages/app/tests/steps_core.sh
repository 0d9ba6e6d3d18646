# The core of the steps of the window tests that drive the real program by keys and clicks
# (xdotool), sourced by the road tests' step scripts and by mivo_window_steps.sh: failing with
# a picture and the logs, numbered steps and their pictures, waits for windows bounded by what
# they wait for, clicks at a window's places, typing, and starting the program past its splash.
# The test sets OUT (pictures), SCRATCH (its logs, mivo*.log) and INSTALL (the program's
# folder), and ROAD, the name its failures begin with.

. "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"
STEP=""
N=0
fail() {
  import -window root "$OUT/failed.png" 2>/dev/null || true
  echo "${ROAD:-ROAD} FAILED at step \"$STEP\": $*" >&2
  local l
  for l in "$SCRATCH"/mivo*.log; do
    [ -f "$l" ] && { echo "== $l" >&2; tail -20 "$l" >&2; cp "$l" "$OUT/" 2>/dev/null || true; }
  done
  exit 1
}
step() { STEP=$1; N=$((N + 1)); echo "step $N: $STEP"; }
shot() { import -window root "$OUT/$(printf "%02d_%s.png" "$N" "$1")"; }
# last NAME: the path of the step's picture NAME.
last() { printf "%s/%02d_%s.png" "$OUT" "$N" "$1"; }
# wait_for TITLE [SECONDS]: the id of the first visible window whose name matches TITLE.
wait_for() {
  local id="" i
  for i in $(seq 1 $((${2:-20} * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# gone TITLE [SECONDS]: true once no visible window's name matches TITLE.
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
# type_text TEXT [PAUSE]: the characters typed one by one, each by its key name, PAUSE seconds
# apart (0.1).
type_text() {
  local t=$1 k c
  for ((k = 0; k < ${#t}; k++)); do
    c=${t:k:1}
    case "$c" in " ") c=space ;; -) c=minus ;; .) c=period ;; _) c=underscore ;; /) c=slash ;; esac
    xdotool key "$c"; sleep "${2:-0.1}"
  done
}
# The "Fichier" menu by its mnemonic, once a click on the menu bar's empty end has given the
# window the keyboard.
file_menu() {
  xdotool mousemove $((WX + 700)) $((WY + 8)); sleep 0.15; xdotool click 1; sleep 0.3
  xdotool key alt+f; sleep 0.8
}
# start_mivo TITLE LOG [ARGUMENT...]: the program started with its output into LOG, its main
# window (whose name matches TITLE) waited for, the splash dismissed and the window activated;
# PID, WIN, and the window's corner WX WY and size WW WH.
start_mivo() {
  local title=$1 log=$2 i
  shift 2
  "$INSTALL/mivo" "$@" >"$log" 2>&1 &
  PID=$!
  WIN=$(wait_for "$title" 60) || fail "no main window"
  for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
    xdotool key --window "$WIN" shift 2>/dev/null || true
    sleep 0.2
  done
  xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN" 2>/dev/null || true
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WX=$X; WY=$Y; WW=$WIDTH; WH=$HEIGHT
}
# post_process_nc: "Fichier > Execution Post-processeur" of the window WX WY with the proposed
# file name; NC is the program once it holds its end (M30), in $INSTALL/NC_Programs, which is
# emptied first.
post_process_nc() {
  local i
  rm -f "$INSTALL/NC_Programs"/*
  # E is also "&Enregistrer"'s: the second E reaches "&Execution Post-processeur".
  file_menu; xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
  wait_for "^Enregistrer sous$" 10 >/dev/null || fail "the post-processor asked no file name"
  sleep 1; xdotool key Return
  gone "^Enregistrer sous$" 10 || fail "the file name dialog stays"
  NC=""
  for i in $(seq 1 150); do
    NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
    [ -n "$NC" ] && grep -q "M30" "$NC" && break
    sleep 0.2
  done
  [ -n "$NC" ] || fail "no NC file in NC_Programs"
  grep -q "M30" "$NC" || fail "the NC file has no end"
}
# open_named NAME: Ctrl+O in the window WIN, the name typed, Return, until the title names the
# file (the field's completion list may eat a key: three tries).
open_named() {
  local name=$1 try k c
  for try in 1 2 3; do
    xdotool windowactivate --sync "$WIN" 2>/dev/null || true
    xdotool mousemove $((WX + 600)) $((WY + 300)); sleep 0.2
    xdotool key --window "$WIN" ctrl+o
    DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
    sleep 2
    xdotool windowactivate --sync "$DLG" 2>/dev/null || true
    xdotool type "${name:0:1}"; sleep 1.5
    for ((k = 1; k < ${#name}; k++)); do
      c=${name:k:1}
      case "$c" in .) c=period ;; _) c=underscore ;; esac
      xdotool key "$c"; sleep 0.25
    done
    sleep 0.3; xdotool key Return
    gone "^Ouvrir$" 10 || fail "the open dialog stays"
    for i in $(seq 1 100); do
      xdotool getwindowname "$WIN" | grep -q "${name%.*}" && return 0
      sleep 0.2
    done
    xdotool key Return; sleep 1
  done
  fail "the title does not name $name: $(xdotool getwindowname "$WIN")"
}

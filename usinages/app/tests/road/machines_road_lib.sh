# The helpers of the machines road's steps (machines_road_steps.sh, text_road_steps.sh), sourced
# on their X server: steps, screenshots, bounded waits for windows, a machine activated from
# "Outils > Bd Machines", post-processing with Ctrl+E, a fresh start on a file of the data folder.
. "$(dirname "${BASH_SOURCE[0]}")/../steps_core.sh"
# A picture that cannot be taken is no failure of the road.
shot() { import -window root "$OUT/$(printf "%02d_%s.png" "$N" "$1")" 2>/dev/null || true; }

# machine ROW: "Outils > Bd Machines", the machine's row of the list (the first row clicked, then
# Down), "Activer" and "OK".
machine() {
  xdotool mousemove 600 300 click 1 2>/dev/null || true
  xdotool key alt+o; sleep 0.6; xdotool key m; sleep 0.3; xdotool key Return
  local dlg
  dlg=$(wait_for "^Gestion Base de Donn" 20) || fail "no machine database dialog"
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$dlg")"
  xdotool mousemove $((X + 80)) $((Y + 488)) click 1; sleep 0.4
  local k
  for ((k = 1; k < $1; k++)); do xdotool key Down; sleep 0.25; done
  shot "machine_$1"
  xdotool mousemove $((X + 66)) $((Y + 587)) click 1; sleep 0.5   # "Activer"
  xdotool mousemove $((X + 547)) $((Y + 626)) click 1              # "OK"
  gone "^Gestion Base de Donn" 20 || fail "the machine database dialog stays"
  # The change of machine says which tools of the document it replaced by the machine's own
  # and which the machine lacks: read (copied with Ctrl+C into TOLD), then OK.
  local box
  TOLD=""
  if box=$(wait_for "^Mivo$" 4); then
    shot "machine_$1_tools"
    xdotool mousemove 600 300
    TOLD=$(box_text)
    xdotool key Return
    gone "^Mivo$" 10 || fail "the change of machine's message stays"
  fi
  sleep 1
}

# box_text: the text of the message box that has the focus, as its Ctrl+C copies it (caption,
# text, buttons between dashed lines), read from the clipboard (Tk) while the program holds it.
box_text() {
  local i text=""
  for i in 1 2 3 4 5; do
    xdotool key ctrl+c; sleep 0.3
    text=$(PYTHONIOENCODING=utf-8 python3 -c 'import tkinter
r = tkinter.Tk(); r.withdraw()
try: print(r.clipboard_get(type="UTF8_STRING"))
except tkinter.TclError: pass' 2>/dev/null || true)
    [ -n "$text" ] && break
  done
  printf '%s' "$text"
}

# post_process [PARTNO [FILE]]: Ctrl+E, the part name typed into the plug-in's own window when
# it asks one, the proposed file (or FILE of the NC folder) accepted; NC, the program written.
post_process() {
  rm -f "$INSTALL/NC_Programs"/*
  xdotool mousemove 600 300 click 1 2>/dev/null || true
  xdotool key --window "$WIN" ctrl+e
  if [ -n "${1:-}" ]; then
    sleep 2; shot partno; xdotool type "$1"; sleep 0.3; xdotool key Return
  fi
  wait_for "^Enregistrer sous$" 20 >/dev/null || fail "the post-processor asked no file name"
  sleep 1
  # A plug-in that proposes no file of the NC folder is given one there.
  if [ -n "${2:-}" ]; then xdotool key ctrl+a; xdotool type "$INSTALL/NC_Programs/$2"; sleep 0.3; fi
  xdotool key Return
  NC=""
  for i in $(seq 1 100); do
    NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
    [ -n "$NC" ] && [ -s "$NC" ] && break
    sleep 0.2
  done
  [ -n "$NC" ] || fail "no NC file in NC_Programs"
  sleep 1
  cp "$NC" "$OUT/"
}

has() { grep -q -- "$2" "$1" || fail "$(basename "$1") has no \"$2\": $(head -5 "$1")"; }

# fresh_open ROW FILE: the program started again with a fresh document, machine ROW activated,
# FILE opened from the data folder with "Fichier > Ouvrir" (Ctrl+O).
# fresh_start ROW: the program started again on a new document, machine ROW activated.
fresh_start() {
  if [ -n "${PID:-}" ]; then
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  "$INSTALL/mivo" >"$SCRATCH/mivo.log" 2>&1 &
  PID=$!
  WIN=$(wait_for "tornvale V11|Mivo -" 60) || fail "no main window"
  for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
    xdotool key --window "$WIN" shift 2>/dev/null || true
    sleep 0.2
  done
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WX=$X; WY=$Y
  machine "$1"
}
fresh_open() {
  fresh_start "$1"
  local name=${2%.usi} try i
  for try in 1 2 3; do
    xdotool mousemove 600 300 click 1 2>/dev/null || true
    xdotool key --window "$WIN" ctrl+o
    wait_for "^Ouvrir$" 10 >/dev/null || fail "no open dialog"
    sleep 1.5
    xdotool type --delay 200 "$2"; sleep 0.5
    xdotool key Return
    gone "^Ouvrir$" 10 || fail "the open dialog stays"
    for i in $(seq 1 100); do xdotool getwindowname "$WIN" | grep -q "$name" && break 2; sleep 0.2; done
    xdotool key Return; sleep 1
  done
  xdotool getwindowname "$WIN" | grep -q "$name" || fail "$2 did not open"
  sleep 1
}


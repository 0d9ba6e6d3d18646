#!/usr/bin/env bash
# Steps of machines_road_test.sh, on its X server.
set -euo pipefail
STEP=""
N=0
fail() {
  import -window root "$OUT/failed.png" 2>/dev/null || true
  echo "ROAD FAILED at step \"$STEP\": $*" >&2
  [ -f "$SCRATCH/mivo.log" ] && { tail -20 "$SCRATCH/mivo.log" >&2; cp "$SCRATCH/mivo.log" "$OUT/"; }
  exit 1
}
step() { STEP=$1; N=$((N + 1)); echo "step $N: $STEP"; }
shot() { import -window root "$OUT/$(printf "%02d_%s.png" "$N" "$1")" 2>/dev/null || true; }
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
xset r off 2>/dev/null || true

step "the example plate of the data folder"
"$INSTALL/mivo" "$INSTALL/data/plaque_contour_poche_percages.usi" >"$SCRATCH/mivo.log" 2>&1 &
PID=$!
WIN=$(wait_for "plaque_contour_poche_percages" 60) || fail "no main window"
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
  xdotool key --window "$WIN" shift 2>/dev/null || true
  sleep 0.2
done
sleep 1
shot example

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
  # and which the machine lacks: read, then OK.
  local box
  if box=$(wait_for "^Mivo$" 4); then
    shot "machine_$1_tools"
    xdotool mousemove 600 300; xdotool key Return
    gone "^Mivo$" 10 || fail "the change of machine's message stays"
  fi
  sleep 1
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

for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"
# Row, name, dialect of the shipped database.
while read -r row name dialect; do
  step "machine $row ($name): Bd Machines, Activer, OK, Ctrl+E"
  machine "$row"
  xdotool getwindowname "$WIN" >/dev/null || fail "the main window is gone"
  if [ "$dialect" = apt ]; then post_process PLAQUE plaque.apt; else post_process; fi
  shot "post_processed_$row"
  case "$dialect" in
    ngc)
      rc=0
      (cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274_$row.out" 2>&1) || rc=$?
      [ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
      grep -qi "error" "$OUT/rs274_$row.out" && fail "rs274: $(grep -im3 error "$OUT/rs274_$row.out")"
      for h in "5.0000, 5.0000" "35.0000, 5.0000" "35.0000, 25.0000"; do
        grep -q "STRAIGHT_FEED($h, -8.0000" "$OUT/rs274_$row.out" || fail "rs274 saw no drilling at ($h) to Z-8"
      done
      ;;
    router) has "$NC" "M30" ;;
    apt) has "$NC" "LOADTL / 1"; has "$NC" "FINI" ;;
    conversational) has "$NC" "BEGIN PGM 1 MM"; has "$NC" "END PGM 1 MM"; has "$NC" "CYCL DEF 1.2 PROF" ;;
    imf) has "$NC" "IMF_PBL_V1.0"; has "$NC" "PROGEND" ;;
    panel) [ "$(head -1 "$NC" | tr -d '\r')" = "[H" ] || fail "the panel program does not open with [H"
           [ "$(tail -1 "$NC" | tr -d '\r')" = "!" ] || fail "the panel program does not end with !"
           [ "$(grep -c '^<102 ' "$NC")" = 7 ] || fail "the panel program has not one drilling block per hole" ;;
  esac
  # The program handed to Telvo with the machine it was written for (its box shows it).
  case "$row" in 1 | 2 | 5)
    for i in $(seq 1 50); do grep -q -- "^-m:$row\$" "$SCRATCH/telvo.args" 2>/dev/null && break; sleep 0.2; done
    grep -q -- "^-m:$row\$" "$SCRATCH/telvo.args" || fail "Telvo was not told machine $row: $(tail -3 "$SCRATCH/telvo.args" 2>/dev/null)" ;;
  esac
  rm -f "$SCRATCH/telvo.args"
  echo "  $(basename "$NC"): $(wc -l <"$NC") lines"
done <<'ROWS'
1 Fraiseuse ngc
2 Defonceuse router
4 Fraiseuse_APT apt
5 Fraiseuse_conversationnelle conversational
6 Centre_IMF imf
7 Centre_panneaux panel
ROWS

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true

# fresh_open ROW FILE: the program started again with a fresh document, machine ROW activated,
# FILE opened from the data folder with "Fichier > Ouvrir" (Ctrl+O).
fresh_open() {
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  "$INSTALL/mivo" >"$SCRATCH/mivo.log" 2>&1 &
  PID=$!
  WIN=$(wait_for "tornvale V11|Mivo -" 60) || fail "no main window"
  for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || break
    xdotool key --window "$WIN" shift 2>/dev/null || true
    sleep 0.2
  done
  sleep 1
  machine "$1"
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

step "the lathe: a fresh start, the \"Tour\" activated, the example shaft opened from the data folder"
fresh_open 3 arbre_tour.usi
shot lathe_example

step "machine 3 (Tour): Ctrl+E, the lathe's program read by rs274 in lathe mode against the drawn shaft"
post_process
shot post_processed_3
for i in $(seq 1 50); do grep -q -- "^-m:3\$" "$SCRATCH/telvo.args" 2>/dev/null && break; sleep 0.2; done
grep -q -- "^-m:3\$" "$SCRATCH/telvo.args" || fail "Telvo was not told the lathe: $(cat "$SCRATCH/telvo.args" 2>/dev/null)"
for t in $(seq 1 99); do echo "T$t P$t D0 ;"; done >"$SCRATCH/lathe.tbl"
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/lathe.tbl" "$NC" >"$OUT/rs274_3.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
grep -qi "error" "$OUT/rs274_3.out" && fail "rs274: $(grep -im3 error "$OUT/rs274_3.out")"
python3 "$HERE/lathe_road_check.py" "$NC" "$OUT/rs274_3.out" "$INSTALL/data/arbre_tour.usi" ||
  fail "the lathe's program does not turn the example shaft"
echo "  $(basename "$NC"): $(wc -l <"$NC") lines"

step "the facet model: a fresh start, the \"Fraiseuse\" activated, the machined dome opened from the data folder"
fresh_open 1 dome_plans_paralleles.usi
shot dome_example

step "machine 1 (Fraiseuse): Ctrl+E, the dome's program read by rs274 and measured against the analytic dome"
post_process
shot post_processed_dome
rc=0
(cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274_dome.out" 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
grep -qi "error" "$OUT/rs274_dome.out" && fail "rs274: $(grep -im3 error "$OUT/rs274_dome.out")"
grep -q "CHANGE_TOOL(15)" "$OUT/rs274_dome.out" || fail "rs274 saw no change to the ball mill (T15)"
python3 "$HERE/dome_check.py" "$OUT/rs274_dome.out" 6 >"$OUT/dome_check.txt" || fail "$(tail -5 "$OUT/dome_check.txt")"
echo "  $(basename "$NC"): $(wc -l <"$NC") lines, $(tail -1 "$OUT/dome_check.txt")"

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

#!/usr/bin/env bash
# The hand-over between the real programs: Mivo's "Dessiner avec Quillo" starts the real
# sketcher beside it on "<temp>/." with Mivo's window hidden; in the sketcher the test opens
# the prepared slot with "&Ouvrir..." and picks "Sauver et retourner à Mivo" with the keys:
# the sketcher ends, Mivo shows its window again and its document holds the slot's two
# segments and two arcs. A second run returns without saving, a third ends the sketcher by
# its process id, a fourth saves and returns the empty sketch: none adds anything. Each run
# within 60 s.
#   quillo_mivo_handover_test.sh MIVO QUILLO FIXTURE DOCCHECK REPO
set -euo pipefail
MIVO=$1
QUILLO=$2
FIXTURE=$3
DOCCHECK=$4
REPO=$5
HERE="$REPO/usinages/app/tests"
source "$HERE/mivo_test_lib.sh"

make_installation gdi
cp "$QUILLO" "$INSTALL/bin/quillo"
mkdir -p "$INSTALL/bin/temp"
cp "$REPO/testdata/documents/pp_shop.usi" "$HOMEDIR/part.usi"
"$FIXTURE" slot "$HOMEDIR/slot.qilo"
export LANG=fr_FR.UTF-8 LC_NUMERIC=C MIVO_MACHINES="$REPO/usinages/app/conf/machines.mch"
export DOCCHECK FIXTURE

# The document's geometry records, counted by kind, as Mivo reads the file.
records() {
  QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$HOMEDIR/part.usi" >/dev/null 2>&1
  printf "%s %s\n" "$(grep -ac "SEG DEFINITION" "$SCRATCH/check.txt" || true)" \
    "$(grep -ac "ARC DEFINITION" "$SCRATCH/check.txt" || true)"
}
BEFORE=$(records)
echo "before: segments and arcs $BEFORE"

run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
now() { date +%s.%N; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id=""
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; import -window root "${FAILSHOT:-$SCRATCH/fail.png}"; exit 1; }
  echo "$id"
}
wait_gone() {
  for i in $(seq 1 300); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  echo "the window \"$1\" stays" >&2; import -window root "${FAILSHOT:-$SCRATCH/fail.png}"; exit 1
}
"$INSTALL/bin/mivo" "$HOMEDIR/part.usi" >>"$SCRATCH/mivo.log" 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
WIN=$(wait_window "part.usi")
close_splash "$WIN"
sleep 1
# "&Tournage" > "Création brut" > "Dessiner avec Quillo".
draw_with_quillo() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  xdotool key alt+t
  sleep 0.5
  # "Création brut" is the last entry of the menu.
  xdotool key Up
  sleep 0.2
  xdotool key Right
  sleep 0.4
  xdotool key Return
}
for run in 1 2 3 4; do
  START=$(now)
  draw_with_quillo
  SK=$(wait_visible " - Quillo$")
  [ -z "$(visible "part.usi")" ] || { echo "Mivo stays shown while the sketcher runs"; exit 1; }
  sleep 1.5
  xdotool windowfocus "$SK" 2>/dev/null || true
  if [ $run = 1 ]; then
    # "&Ouvrir..." and the slot, then "Sauver et retourner à Mivo".
    xdotool key alt+f; sleep 0.5
    for i in 1 2 3 4; do xdotool key Down; sleep 0.05; done
    xdotool key Return
    OPEN=$(wait_visible "^Ouvrir")
    sleep 0.8
    xdotool type --delay 20 "$HOMEDIR/slot.qilo"
    xdotool key Return
    wait_visible "^slot.qilo - Quillo$" >/dev/null
    sleep 1.0
    import -window root "$SCRATCH/sketcher.png"
    xdotool windowfocus "$SK" 2>/dev/null || true
    sleep 0.3
    xdotool key alt+f; sleep 0.5
    xdotool key Down Return
  elif [ $run = 2 ]; then
    # "Retourner à Mivo sans sauver".
    xdotool key alt+f; sleep 0.5
    xdotool key Down Down Return
  elif [ $run = 4 ]; then
    # The new, empty sketch saved and returned: nothing to add.
    xdotool key alt+f; sleep 0.5
    xdotool key Down Return
  else
    # The sketcher ended by its process id before it writes anything.
    QPID=$(xdotool getwindowpid "$SK")
    [ -n "$QPID" ] || { echo "no process id of the sketcher"; exit 1; }
    kill "$QPID"
  fi
  wait_gone " - Quillo$"
  WIN=$(wait_visible "part.usi")
  T=$(awk -v a="$START" -v b="$(now)" "BEGIN { printf \"%.1f\", b - a }")
  echo "run $run: back in Mivo after $T s"
  awk -v t="$T" "BEGIN { exit !(t < 60) }" || { echo "over 60 s"; exit 1; }
  [ ! -e "$INSTALL/bin/temp/exchange.usi" ] || { echo "exchange.usi left"; exit 1; }
  sleep 0.5
  # The document saved as it stands ("&Fichier" > "&Enregistrer" by its key).
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+s
  sleep 2
  cp "$HOMEDIR/part.usi" "$SCRATCH/after_$run.usi"
done
import -window root "$SCRATCH/mivo_after.png"
'
cp "$SCRATCH/after_1.usi" "$HOMEDIR/part.usi"
AFTER1=$(records)
grep -a -A1 "SEG DEFINITION\|ARC DEFINITION" "$SCRATCH/check.txt" | grep -av DEFINITION >"$SCRATCH/slot_records.txt" || true
cat "$SCRATCH/slot_records.txt"
# Every point of the records (start, middle, end) within 1e-9 mm of the slot's: its four
# corners and the arcs' outer points.
awk '
  { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    for (k = 1; k <= 3; ++k) {
      p = substr("SME", k, 1)
      if (!(("X" p) in v)) continue
      x = v["X" p] + 0; y = v["Y" p] + 0; ok = 0
      n = split("0 10 40 10 50 0 40 -10 0 -10 -10 0", e, " ")
      for (j = 1; j < n; j += 2) if ((x - e[j]) ^ 2 + (y - e[j + 1]) ^ 2 < 1e-18) ok = 1
      if (!ok) { print "off the slot: " p " " x " " y; bad = 1 }
    }
    delete v }
  END { exit bad }' "$SCRATCH/slot_records.txt" || { echo "the slot came back elsewhere"; exit 1; }
cp "$SCRATCH/after_2.usi" "$HOMEDIR/part.usi"
AFTER2=$(records)
cp "$SCRATCH/after_3.usi" "$HOMEDIR/part.usi"
AFTER3=$(records)
cp "$SCRATCH/after_4.usi" "$HOMEDIR/part.usi"
AFTER4=$(records)
echo "after the first run: $AFTER1, after the second: $AFTER2"
read -r S0 A0 <<<"$BEFORE"
read -r S1 A1 <<<"$AFTER1"
[ "$S1" = $((S0 + 2)) ] && [ "$A1" = $((A0 + 2)) ] || { echo "the slot did not reach the document"; exit 1; }
[ "$AFTER2" = "$AFTER1" ] || { echo "the return without saving changed the document"; exit 1; }
[ "$AFTER3" = "$AFTER1" ] || { echo "the ended sketcher changed the document"; exit 1; }
[ "$AFTER4" = "$AFTER1" ] || { echo "the empty sketch changed the document"; exit 1; }
echo "the hand-over test passed"

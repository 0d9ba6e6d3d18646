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
source "$REPO/Quillo/app/tests/quillo_window_lib.sh"
mivo_home pp_shop.usi
"$FIXTURE" slot "$HOMEDIR/slot.qilo"
export DOCCHECK FIXTURE

BEFORE=$(records "$HOMEDIR/part.usi")
echo "before: segments and arcs $BEFORE"

in_x '
start_mivo
for run in 1 2 3 4; do
  START=$(now)
  draw_with_quillo
  sleep 1.5
  xdotool windowfocus "$MAIN" 2>/dev/null || true
  if [ $run = 1 ]; then
    # "&Ouvrir..." and the slot, then "Sauver et retourner à Mivo".
    menu f 4
    OPEN=$(wait_visible "^Ouvrir")
    sleep 0.8
    xdotool type --delay 20 "$HOMEDIR/slot.qilo"
    xdotool key Return
    wait_visible "^slot.qilo - Quillo$" >/dev/null
    sleep 1.0
    shot sketcher.png
    menu f 1
  elif [ $run = 2 ]; then
    # "Retourner à Mivo sans sauver".
    menu f 2
  elif [ $run = 4 ]; then
    # The new, empty sketch saved and returned: nothing to add.
    menu f 1
  else
    # The sketcher ended by its process id before it writes anything.
    QPID=$(xdotool getwindowpid "$MAIN")
    [ -n "$QPID" ] || { echo "no process id of the sketcher"; exit 1; }
    kill "$QPID"
  fi
  back_in_mivo "run $run" 60 exchange.usi
  save_document after_$run.usi
done
shot mivo_after.png
'
AFTER1=$(records "$SCRATCH/after_1.usi")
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
AFTER2=$(records "$SCRATCH/after_2.usi")
AFTER3=$(records "$SCRATCH/after_3.usi")
AFTER4=$(records "$SCRATCH/after_4.usi")
echo "after the first run: $AFTER1, after the second: $AFTER2"
read -r S0 A0 <<<"$BEFORE"
read -r S1 A1 <<<"$AFTER1"
[ "$S1" = $((S0 + 2)) ] && [ "$A1" = $((A0 + 2)) ] || { echo "the slot did not reach the document"; exit 1; }
[ "$AFTER2" = "$AFTER1" ] || { echo "the return without saving changed the document"; exit 1; }
[ "$AFTER3" = "$AFTER1" ] || { echo "the ended sketcher changed the document"; exit 1; }
[ "$AFTER4" = "$AFTER1" ] || { echo "the empty sketch changed the document"; exit 1; }
echo "the hand-over test passed"

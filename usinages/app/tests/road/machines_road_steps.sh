#!/usr/bin/env bash
# Steps of machines_road_test.sh, on its X server.
set -euo pipefail
. "$HERE/machines_road_lib.sh"
xset r off 2>/dev/null || true

step "the example plate of the data folder"
start_mivo "plaque_contour_poche_percages" "$SCRATCH/mivo.log" "$INSTALL/data/plaque_contour_poche_percages.usi"
shot example

# rs274 reads the program $NC with the tool table $1 into $OUT/$2; a refusal or an error fails.
rs274_read() {
  local rc=0
  (cd "$SCRATCH" && rs274 -g -t "$1" "$NC" >"$OUT/$2" 2>&1) || rc=$?
  [ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
  if grep -qi "error" "$OUT/$2"; then fail "rs274: $(grep -im3 error "$OUT/$2")"; fi
}

for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"
# Row, name, dialect of the shipped database: the mills first, whose tool files are one, then the
# router and the panel centre (a change of machine takes the tools of the machine it leaves as the
# ones to match, and the router's D6 is longer than the mills').
while read -r row name dialect; do
  step "machine $row ($name): Bd Machines, Activer, OK, Ctrl+E"
  machine "$row"
  xdotool getwindowname "$WIN" >/dev/null || fail "the main window is gone"
  if [ "$dialect" = apt ]; then post_process PLAQUE plaque.apt; else post_process; fi
  shot "post_processed_$row"
  case "$dialect" in
    ngc)
      rs274_read "$SCRATCH/tools.tbl" "rs274_$row.out"
      for h in "5.0000, 5.0000" "35.0000, 5.0000" "35.0000, 25.0000"; do
        grep -q "STRAIGHT_FEED($h, -8.0000" "$OUT/rs274_$row.out" || fail "rs274 saw no drilling at ($h) to Z-8"
      done
      ;;
    router) has "$NC" "M30" ;;
    # The plate's D6 on the machine's own D6 (pocket 5) since the change of machine.
    apt) has "$NC" "LOADTL / 5"; has "$NC" "FINI" ;;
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
4 Fraiseuse_APT apt
5 Fraiseuse_conversationnelle conversational
6 Centre_IMF imf
2 Defonceuse router
7 Centre_panneaux panel
ROWS

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true

step "the lathe: a fresh start, the \"Tour\" activated, the example shaft opened from the data folder"
fresh_open 3 arbre_tour.usi
shot lathe_example

step "machine 3 (Tour): Ctrl+E, the lathe's program read by rs274 in lathe mode against the drawn shaft"
post_process
shot post_processed_3
for i in $(seq 1 50); do grep -q -- "^-m:3\$" "$SCRATCH/telvo.args" 2>/dev/null && break; sleep 0.2; done
grep -q -- "^-m:3\$" "$SCRATCH/telvo.args" || fail "Telvo was not told the lathe: $(cat "$SCRATCH/telvo.args" 2>/dev/null)"
for t in $(seq 1 99); do echo "T$t P$t D0 ;"; done >"$SCRATCH/lathe.tbl"
rs274_read "$SCRATCH/lathe.tbl" "rs274_3.out"
python3 "$HERE/lathe_road_check.py" "$NC" "$OUT/rs274_3.out" "$INSTALL/data/arbre_tour.usi" ||
  fail "the lathe's program does not turn the example shaft"
echo "  $(basename "$NC"): $(wc -l <"$NC") lines"

step "the facet model: a fresh start, the \"Fraiseuse\" activated, the machined dome opened from the data folder"
fresh_open 1 dome_plans_paralleles.usi
shot dome_example

step "machine 1 (Fraiseuse): Ctrl+E, the dome's program read by rs274 and measured against the analytic dome"
post_process
shot post_processed_dome
rs274_read "$SCRATCH/tools.tbl" "rs274_dome.out"
grep -q "CHANGE_TOOL(15)" "$OUT/rs274_dome.out" || fail "rs274 saw no change to the ball mill (T15)"
python3 "$HERE/dome_check.py" "$OUT/rs274_dome.out" 6 >"$OUT/dome_check.txt" || fail "$(tail -5 "$OUT/dome_check.txt")"
echo "  $(basename "$NC"): $(wc -l <"$NC") lines, $(tail -1 "$OUT/dome_check.txt")"

step "the engraved text: a fresh start, the \"Fraiseuse\" activated, the text opened from the data folder"
fresh_open 1 texte_grave.usi
shot text_example

step "machine 1 (Fraiseuse): Ctrl+E, the engraving's program read by rs274 and measured"
post_process
shot post_processed_text
for t in $(seq 1 99); do echo "T$t P$t D1 ;"; done >"$SCRATCH/text.tbl"
rs274_read "$SCRATCH/text.tbl" "rs274_text.out"
python3 "$HERE/text_check.py" "$OUT/rs274_text.out" >"$OUT/text_check.txt" || fail "$(tail -5 "$OUT/text_check.txt")"
echo "  $(basename "$NC"): $(wc -l <"$NC") lines, $(tail -1 "$OUT/text_check.txt")"

step "the plate with an island and tapped holes: a fresh start, the \"Fraiseuse\" activated, the plate opened from the data folder"
fresh_open 1 plaque_ilot_taraudages.usi
shot island_plate_example
# Row, dialect: the mills whose tool bases hold the plate's tools in their pockets.
while read -r row dialect; do
  step "machine $row: Bd Machines, Activer, OK, Ctrl+E on the plate with an island and tapped holes"
  [ "$row" = 1 ] || machine "$row"
  if [ "$dialect" = apt ]; then post_process PLAQUE plaque_ilot.apt; else post_process; fi
  shot "island_plate_$row"
  case "$dialect" in
    ngc)
      rs274_read "$SCRATCH/tools.tbl" "rs274_island_$row.out"
      python3 "$HERE/plate_check.py" "$OUT/rs274_island_$row.out" >"$OUT/plate_check_$row.txt" 2>&1 ||
        fail "$(tail -8 "$OUT/plate_check_$row.txt")"
      tail -1 "$OUT/plate_check_$row.txt" ;;
    # The tap's cycle in each dialect, or the spindle reversed at each tap's bottom.
    apt) has "$NC" "LOADTL / 49"; has "$NC" "CYCLE / TAP, DEPTH, 9.,MMPM, 420"; has "$NC" "FINI" ;;
    conversational) has "$NC" "BEGIN PGM 1 MM"; has "$NC" "END PGM 1 MM"; has "$NC" "TOOL CALL 49"
                    has "$NC" "CYCL DEF 17.2 PROF  -9."; has "$NC" "CYCL DEF 17.3 PAS  1." ;;
    imf) has "$NC" "IMF_PBL_V1.0"; has "$NC" "PROGEND"
         [ "$(grep -c "SPINDLE CCW RPM420" "$NC")" = 2 ] || fail "the IMF program does not reverse the spindle at each tap's bottom" ;;
  esac
  rm -f "$SCRATCH/telvo.args"
  echo "  $(basename "$NC"): $(wc -l <"$NC") lines"
done <<'ROWS'
1 ngc
4 apt
5 conversational
6 imf
ROWS

step "the V-carved text: a fresh start, the \"Fraiseuse\" activated, the text opened from the data folder"
fresh_open 1 texte_vcarve.usi
shot vcarve_example
while read -r row dialect; do
  step "machine $row: Bd Machines, Activer, OK, Ctrl+E on the V-carved text"
  [ "$row" = 1 ] || machine "$row"
  if [ "$dialect" = apt ]; then post_process VCARVE vcarve.apt; else post_process; fi
  shot "vcarve_$row"
  case "$dialect" in
    ngc)
      rs274_read "$SCRATCH/tools.tbl" "rs274_vcarve_$row.out"
      # No move to the unset 999999999999 (the stored path's last rise went there).
      grep -q "99999999" "$NC" && fail "the V-carve's program moves to an unset position: $(grep -m1 99999999 "$NC")"
      python3 "$HERE/vcarve_check.py" "$OUT/rs274_vcarve_$row.out" >"$OUT/vcarve_check_$row.txt" 2>&1 ||
        fail "$(tail -8 "$OUT/vcarve_check_$row.txt")"
      tail -1 "$OUT/vcarve_check_$row.txt" ;;
    router) has "$NC" "M30" ;;
    apt) has "$NC" "LOADTL / 25"; has "$NC" "FINI" ;;
    conversational) has "$NC" "BEGIN PGM 1 MM"; has "$NC" "END PGM 1 MM"; has "$NC" "TOOL CALL 25" ;;
    imf) has "$NC" "IMF_PBL_V1.0"; has "$NC" "PROGEND" ;;
    panel) [ "$(head -1 "$NC" | tr -d '\r')" = "[H" ] || fail "the panel program does not open with [H"
           [ "$(tail -1 "$NC" | tr -d '\r')" = "!" ] || fail "the panel program does not end with !" ;;
  esac
  rm -f "$SCRATCH/telvo.args"
  echo "  $(basename "$NC"): $(wc -l <"$NC") lines"
done <<'ROWS'
1 ngc
4 apt
5 conversational
6 imf
2 router
7 panel
ROWS

# told ROW NAME WHAT: the last change of machine told the user, in the box it copies with Ctrl+C,
# that the machine NAME (row ROW) put its own tools in place, and named no tool missing.
told() {
  { echo "$3, machine $1:"; printf '%s\n' "$TOLD" | sed 's/^/    /'; } >>"$OUT/told.txt"
  case "$TOLD" in *"Machine « $2 »"*) ;; *) fail "$3: the change to machine $1 told no \"Machine « $2 »\": $TOLD" ;; esac
  case "$TOLD" in *"sont remplacés par ceux de la base outils de la machine"*) ;;
    *) fail "$3: the change to machine $1 replaced no tool: $TOLD" ;; esac
  case "$TOLD" in *"ne sont pas dans la base"*) fail "$3: the change to machine $1 names tools missing: $TOLD" ;; esac
}
# Both ways between the mill and the router (and the panel centre), twice: each change puts the
# machinings on the tools of the machine chosen and says so (the way back named the mill's own
# tools missing, matching them against the router's longer ones); back on the mill the program
# calls the mill's own pockets.
while read -r file home away tools; do
  step "$file: a fresh start on machine $home, then machine $away, machine $home, machine $away and machine $home again"
  fresh_open "$home" "$file"
  for row in "$away" "$home" "$away" "$home"; do
    machine "$row"
    name=$(case "$row" in 1) echo Fraiseuse ;; 2) echo Defonceuse ;; 7) echo "Centre panneaux" ;; esac)
    told "$row" "$name" "$file"
    echo "  machine $row: $(printf '%s' "$TOLD" | grep -c -- ' -> ') tools replaced"
  done
  post_process
  shot "back_on_${home}_${file%.usi}"
  rc=0
  (cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$NC" >"$OUT/rs274_back_${file%.usi}.out" 2>&1) || rc=$?
  [ "$rc" = 0 ] || fail "rs274 refused $(basename "$NC") (exit $rc)"
  got=$(grep -o "CHANGE_TOOL([0-9]*)" "$OUT/rs274_back_${file%.usi}.out" | tr -dc '0-9\n' | sort -un | tr '\n' ' ')
  [ "$got" = "$tools " ] || fail "back on machine $home, $file calls the tools $got instead of $tools"
  echo "  $(basename "$NC"): tools $got"
done <<'ROWS'
plaque_contour_poche_percages.usi 1 2 5 35
texte_vcarve.usi 1 2 25
texte_vcarve.usi 1 7 25
ROWS

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
true

#!/usr/bin/env bash
# Steps of generated_documents_window_test.sh, on its X server.
set -euo pipefail
. "$ROAD/machines_road_lib.sh"
xset r off 2>/dev/null || true
for t in $(seq 1 99); do echo "T$t P$t D6 ;"; done >"$SCRATCH/tools.tbl"

# The router's words in RS274NGC, as its tests map them: the "%" head dropped, the G88, G7 and G9
# positionings as G0 without their R plane and origin words, G45 T as T M6, G47 dropped, M13 as
# M3 M8, the helix pitch K and the drilling cycles' P and L dropped.
router_to_ngc() {
  tr -d '\r' <"$1" | sed -E 's/^%N0/N0/; /^%$/d; s/^N[0-9]+ //; s/G88|G9 |G7 /G0 /g; s/G45 T([0-9]+)/T\1 M6/; /G47/d; s/ PA1//; s/ R[0-9.-]+( M[0-9]+)?( S[0-9]+)?$/\1\2/; s/M13/M3 M8/; s/ K-?[0-9.]+//; /G8[0-9]/s/ P[0-9]+//; /G8[0-9]/s/ L-?[0-9.]+//'
  echo "M2"
}
# The blocks that move at rapid (G0 in force after the block) with an F word: comments left out,
# the motion codes modal.
rapids_with_feed() {
  tr -d '\r' <"$1" | awk '
    { line = toupper($0); gsub(/\([^)]*\)/, "", line); sub(/;.*/, "", line); gsub(/[ \t]/, "", line)
      rest = line; feed = 0; axis = 0
      while (match(rest, /^[A-Z][-+.0-9]*/)) {
        w = substr(rest, 1, RLENGTH); rest = substr(rest, RLENGTH + 1)
        l = substr(w, 1, 1); v = substr(w, 2) + 0
        if (l == "G" && (v == 0 || v == 1 || v == 2 || v == 3 || (v >= 73 && v <= 89))) motion = v
        else if (l == "F") feed = 1
        else if (index("XYZABC", l)) axis = 1
        if (RLENGTH == 0) break
      }
      if (motion == 0 && feed && axis) print NR ": " $0 }'
}
# play NAME NGC: rs274 reads the program to its end; its canonical calls in OUT/NAME.out.
play() {
  local rc=0
  (cd "$SCRATCH" && rs274 -g -t "$SCRATCH/tools.tbl" "$2" >"$OUT/$1.out" 2>&1) || rc=$?
  [ "$rc" = 0 ] || fail "rs274 refused $1 (exit $rc): $(tail -3 "$OUT/$1.out")"
  grep -qi "error" "$OUT/$1.out" && fail "rs274 on $1: $(grep -im3 error "$OUT/$1.out")"
  grep -q "STRAIGHT_FEED" "$OUT/$1.out" || fail "rs274 saw no cut in $1"
  local r
  r=$(rapids_with_feed "$2")
  [ -z "$r" ] || fail "$1: a rapid with a feed word: $r"
}

step "the router (Defonceuse, Nexolin): the 40 x 20 pocket opened by Fichier > Ouvrir"
fresh_open 2 profile_40x20_pocket.usi
shot router_document
post_process
shot router_program
cp "$NC" "$OUT/router_pocket.iso"
router_to_ngc "$NC" >"$OUT/router_pocket.ngc"
play router_pocket "$OUT/router_pocket.ngc"
echo "  router: $(wc -l <"$NC") blocks, rs274 read them, no rapid with a feed"

step "the mill (Fraiseuse, RS274NGC): the 40 x 20 pocket"
fresh_open 1 profile_40x20_pocket.usi
post_process
shot mill_program
cp "$NC" "$OUT/mill_pocket.ngc"
play mill_pocket "$OUT/mill_pocket.ngc"
echo "  mill: $(wc -l <"$NC") blocks, rs274 read them, no rapid with a feed"

for row in 1 2; do
  step "machine $row: the document of tilted and rotary planes"
  fresh_open "$row" rotary_planes.usi
  post_process
  shot "rotary_$row"
  if [ "$row" = 2 ]; then router_to_ngc "$NC" >"$OUT/rotary_$row.ngc"; else tr -d '\r' <"$NC" >"$OUT/rotary_$row.ngc"; fi
  play "rotary_$row" "$OUT/rotary_$row.ngc"
  if [ "$row" = 2 ] && grep -q "G83" "$NC"; then fail "a canned cycle along Z drills the tilted holes: $(grep -m1 G83 "$NC")"; fi
done

kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "the programs of the documents read back by rs274"

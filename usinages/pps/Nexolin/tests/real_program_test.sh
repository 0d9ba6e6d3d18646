#!/usr/bin/env bash
# Nexolin in the real program, through its window: the first machine of a scratch installation
# on Nexolin.so with the shipped router's configuration (pp_config/Nexolin_Defonceuse.dpp), the
# document of tilted and rotary planes opened, Ctrl+E (Fichier > Execution Post-processeur) and
# the proposed name accepted. The holes of the frame "Plan A50" run along its tilted axis: the
# program drills them by their moves (Y and Z together), with no canned cycle along Z (G83),
# and LinuxCNC's rs274, when installed, reads the program (its router words mapped as the tests
# map them: the % head dropped, G88/G9/G7 positionings as G0, G45 T as T M6, G47 dropped, the helix pitch K and the cycles' turns P dropped).
#   real_program_test.sh BUILD_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../../../.." && pwd)
OUT=$2
PPS_REAL_DOCUMENT=rotary_planes.usi "$HERE/../../common/testsupport/real_program_run.sh" "$1" "$OUT" Nexolin.so \
  "$REPO/usinages/app/data/pp_config/Nexolin_Defonceuse.dpp" part1.iso -
NC=$OUT/part1.iso
[ -s "$NC" ] || { echo "no program" >&2; exit 1; }
grep -q "G83" "$NC" && { echo "a canned cycle along Z drills the tilted holes:" >&2; grep -n G83 "$NC" >&2; exit 1; }
# The first tilted hole: down along the frame's axis, Y and Z together.
grep -q "Y34.6534 Z18.7548" "$NC" || { echo "the tilted holes' moves are not in the program" >&2; exit 1; }
if command -v rs274 >/dev/null; then
  NGC=$OUT/part1.ngc
  tr -d '\r' <"$NC" | sed -E 's/^%N0/N0/; /^%$/d; s/^N[0-9]+ //; s/G88|G9 |G7 /G0 /g; s/G45 T([0-9]+)/T\1 M6/; /G47/d; s/ PA1//; s/ R[0-9.-]+( M[0-9]+)?( S[0-9]+)?$/\1\2/; s/M13/M3 M8/; s/ K-?[0-9.]+//; /G8[0-9]/s/ P[0-9]+//; /G8[0-9]/s/ L-?[0-9.]+//' >"$NGC"
  echo "M2" >>"$NGC"
  (cd "$OUT" && rs274 -g "$NGC" >"$OUT/rs274.out" 2>&1) || { echo "rs274 refused the program:" >&2; tail -5 "$OUT/rs274.out" >&2; exit 1; }
fi
echo "part1.iso: the tilted holes by their moves"

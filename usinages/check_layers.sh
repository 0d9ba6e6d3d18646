#!/usr/bin/env bash
# The include layers of Mivo's code: a folder includes only folders of its own tier or below.
#   foundation   platform/, usinages/expressions, geometry, contours
#   model        usinages/tools, operations, milling, drilling_turning, pp_host, cad_io, shapes
#   application  usinages/document, controls, frame, picking, drawing, app, and every pages/ folder
# Contours call the offset engine of milling (the one pair that runs both ways). Tests stand
# beside what they test and may include anything. A quoted include names its folder first
# ("geometry/Arc_type.h"; "base/...", "ui/..." and the other platform folders are the
# foundation); includes of other deliverables or of the file's own folder are not tiered.
# Prints every include that reaches up and exits 1 when there is one that the list of known
# ones below does not hold (each of those moves down with the code it reads).
# Usage: check_layers.sh [SOURCE_ROOT]  (default: the tree this script stands in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Includes that reach up today, as "file -> included folder": the drawing of the geometry
# walks the document's operations, and a dimension text asks the post-processor's format.
known='usinages/geometry/DocDrawState.cpp -> operations
usinages/geometry/DrawGL.cpp -> operations
usinages/geometry/ElPick.cpp -> operations
usinages/geometry/Dimension_type.cpp -> pp_host
usinages/contours/Attache.cpp -> operations'

# Every quoted include of a tiered source outside tests/ and bench/, as "file<TAB>include".
includes() {
  local dirs=()
  for d in platform usinages; do [ -d "$d" ] && dirs+=("$d"); done
  [ "${#dirs[@]}" = 0 ] && return 0
  { git ls-files -- "${dirs[@]}" 2>/dev/null || find "${dirs[@]}" -type f; } \
    | grep -E '\.(h|hpp|cpp|cc)$' | grep -vE '/(tests|bench)/' \
    | { xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' || true; } \
    | sed -nE 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1\t\2/p'
}

report=$(includes | awk -F'\t' -v known="$known" '
  function tier(folder) {
    if (folder ~ /^(base|ui|gl|net|serial|sound|web|crypto|expressions|geometry|contours)$/) return 0
    if (folder ~ /^(tools|operations|milling|drilling_turning|pp_host|cad_io|shapes)$/) return 1
    if (folder ~ /^(document|controls|frame|picking|drawing|app)$/) return 2
    return -1
  }
  BEGIN { n = split(known, k, "\n"); for (i = 1; i <= n; i++) isKnown[k[i]] = 1 }
  {
    f = $1; inc = $2; folder = inc; sub(/\/.*/, "", folder)
    own = f; sub(/^usinages\//, "", own); sub(/\/.*/, "", own)
    if (f ~ /\/pages\//) ft = 2; else if (f ~ /^platform\//) ft = 0; else ft = tier(own)
    it = tier(folder)
    if (ft < 0 || it < 0 || it <= ft) next
    if (own == "contours" && folder == "milling") next
    line = f " -> " folder
    if (line in isKnown) print "known:  " line " (" inc ")"
    else print "layers: " line " (\"" inc "\" is above the file\047s tier)"
  }')
[ -n "$report" ] && echo "$report"
bad=0
grep -q '^layers:' <<<"$report" && bad=1
known_seen=$(grep -c '^known:' <<<"$report" || true)

# A known include that is gone must leave the list, so that it cannot come back unseen.
while IFS= read -r k; do
  f="${k%% -> *}"; folder="${k##* -> }"
  if ! [ -f "$f" ] || ! grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$folder/" "$f"; then
    echo "layers: '$k' is listed as known but no longer stands: take it out of $0"
    bad=1
  fi
done <<<"$known"
[ "$bad" = 0 ] && echo "layers: every include stays in its tier or below ($known_seen known ones listed)"
exit "$bad"

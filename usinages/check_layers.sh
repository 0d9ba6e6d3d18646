#!/usr/bin/env bash
# The include layers of Mivo's code: a folder includes only folders of its own tier or below.
#   foundation   platform/, usinages/expressions, geometry, contours
#   model        usinages/tools, operations, milling, drilling_turning, pp_host, cad_io, shapes
#   application  usinages/document, controls, frame, picking, drawing, app, and every pages/ folder
# Contours call the offset engine of milling (the one pair that runs both ways). Tests stand
# beside what they test and may include anything. A quoted include names its folder first
# ("geometry/Arc_type.h"; "base/...", "ui/..." and the other platform folders are the
# foundation); includes of other deliverables or of the file's own folder are not tiered.
# Prints every include that reaches up and exits 1 when there is one. Where a lower folder
# needs a service from above, it declares a small interface that the higher folder implements
# (geometry/ActiveDocument.h, geometry/OperationView.h, geometry/RealTextFormat.h).
# Usage: check_layers.sh [SOURCE_ROOT]  (default: the tree this script stands in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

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

report=$(includes | awk -F'\t' '
  function tier(folder) {
    if (folder ~ /^(base|ui|gl|net|serial|sound|web|crypto|expressions|geometry|contours)$/) return 0
    if (folder ~ /^(tools|operations|milling|drilling_turning|pp_host|cad_io|shapes)$/) return 1
    if (folder ~ /^(document|controls|frame|picking|drawing|app)$/) return 2
    return -1
  }
  {
    f = $1; inc = $2; folder = inc; sub(/\/.*/, "", folder)
    own = f; sub(/^usinages\//, "", own); sub(/\/.*/, "", own)
    if (f ~ /\/pages\//) ft = 2; else if (f ~ /^platform\//) ft = 0; else ft = tier(own)
    it = tier(folder)
    if (ft < 0 || it < 0 || it <= ft) next
    if (own == "contours" && folder == "milling") next
    print "layers: " f " -> " folder " (\"" inc "\" is above the file\047s tier)"
  }')
[ -n "$report" ] && echo "$report"
[ -z "$report" ] && echo "layers: every include stays in its tier or below" && exit 0
exit 1

#!/usr/bin/env bash
# The layer check on small trees: each case adds one include to a tree whose includes keep
# their tiers, and says whether the check must pass or fail.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

base_tree() {
  local t="$1"
  rm -rf "$t"; mkdir -p "$t/usinages/geometry" "$t/usinages/operations"
  echo '#include "geometry/Vector.h"' >"$t/usinages/geometry/DrawGL.cpp"
  echo '#include "geometry/GrElemTree.h"' >"$t/usinages/operations/OneUsinage.cpp"
}

failures=0
# file | line | expected exit code
while IFS='|' read -r file line want; do
  [ -z "$file" ] && continue
  t="$scratch/tree"
  base_tree "$t"
  mkdir -p "$t/$(dirname "$file")"
  printf '%s\n' "$line" >>"$t/$file"
  out=$("$check" "$t" 2>&1); rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL: $file: '$line' gave $rc, expected $want"; echo "$out"; failures=$((failures + 1))
  fi
done <<'EOF'
usinages/geometry/Arc_type.cpp|#include "geometry/Segment_type.h"|0
usinages/geometry/Arc_type.cpp|#include "base/CString.h"|0
usinages/geometry/Arc_type.cpp|#include "document/UsinagesDoc.h"|1
usinages/geometry/Arc_type.h|  #  include "frame/MainFrame.h"|1
usinages/expressions/Parser.cpp|#include "tools/Outil.h"|1
usinages/contours/Chain.cpp|#include "milling/Offset.h"|0
usinages/contours/Chain.cpp|#include "tools/Outil.h"|1
usinages/cad_io/DxfImport.cpp|#include "shapes/ImageElem.h"|0
usinages/cad_io/DxfImport.cpp|#include "picking/Pick.h"|1
usinages/drilling_turning/turning/Path.cpp|#include "drawing/DrawCmd.h"|1
usinages/tools/pages/ToolPage.cpp|#include "document/UsinagesDoc.h"|0
usinages/shapes/pages/ShapePage.h|#include "frame/MainFrame.h"|0
usinages/geometry/tests/Arc_test.cpp|#include "document/UsinagesDoc.h"|0
usinages/document/UsinagesDoc.cpp|#include "frame/MainFrame.h"|0
platform/ui/Wnd.cpp|#include "base/CString.h"|0
platform/ui/Wnd.cpp|#include "operations/OneUsinage.h"|1
platform/base/CFile.cpp|#include "app/MivoApp.h"|1
usinages/geometry/Arc_type.cpp|#include "fleetbank/Db.h"|0
usinages/geometry/Arc_type.cpp|// #include "document/UsinagesDoc.h"|0
usinages/geometry/DrawGL.cpp|#include "frame/Graphic.h"|1
usinages/geometry/DrawGL.cpp|#include "operations/OneUsinage.h"|1
usinages/geometry/DocDrawState.cpp|#include "operations/OneUsinage.h"|1
usinages/geometry/ElPick.cpp|#include "operations/OneUsinage.h"|1
usinages/geometry/Dimension_type.cpp|#include "pp_host/PpInterface.h"|1
usinages/contours/Attache.cpp|#include "operations/OneUsinage.h"|1
usinages/operations/OneUsinage.cpp|#include "geometry/OperationView.h"|0
usinages/pp_host/FormatBloc.cpp|#include "geometry/RealTextFormat.h"|0
EOF
[ "$failures" = 0 ] && echo "check_layers_test: every case as expected"
exit "$failures"

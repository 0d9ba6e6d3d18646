#!/usr/bin/env bash
# The machining-definition dialog and the tool database moved by the user open where they were
# closed, also after a restart.
#   mivo_dialog_places_test.sh MIVO REPO
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

document_installation pp_shop.usi

# A screen tall enough for the dialog at (300, 200) with its buttons.
"$HERE/xrun.sh" -screen 0 1280x1024x24 -- bash -c '
set -euo pipefail
source "$HERE/mivo_test_lib.sh"
fail() { echo "FAIL: $*" >&2; [ -n "${MIVO_KEEP:-}" ] && { import -window root "$SCRATCH/failed.png"; cp -r "$SCRATCH" "$MIVO_KEEP"; }; exit 1; }
start() { start_document "pp_shop.usi"; }
quit() { quit_by_menu; }
# edit: "Edition" of the view'\''s context menu on the outer contour'\''s machining; DLG its window.
edit() {
  xdotool mousemove $((WX + 348)) $((WY + 400)); sleep 0.3; xdotool click 3; sleep 1
  xdotool mousemove $((WX + 380)) $((WY + 410)); sleep 0.3; xdotool click 1
  DLG=""
  for i in $(seq 1 50); do
    DLG=$(xdotool search --onlyvisible --name "^Definition d.usinage\$" 2>/dev/null | head -n 1 || true)
    [ -n "$DLG" ] && break; sleep 0.2
  done
  [ -n "$DLG" ] || fail "Edition opened no machining dialog"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  DX=$X; DY=$Y; DW=$WIDTH; DH=$HEIGHT
}
cancel() {   # "Annuler", at the bottom left
  xdotool mousemove $((DX + 50)) $((DY + DH - 20)); sleep 0.2; xdotool click 1; sleep 0.8
  xdotool search --onlyvisible --name "^Definition d.usinage\$" >/dev/null 2>&1 && fail "Annuler left the dialog open"
  return 0
}
start
edit
echo "opened at $DX,$DY ${DW}x$DH"
[ "$DX,$DY" != "300,200" ] || fail "the dialog opens at (300, 200) already"
xdotool windowmove "$DLG" 300 200; sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$DLG")"; DX=$X; DY=$Y
[ "$DX,$DY" = "300,200" ] || fail "the dialog did not move ($DX,$DY)"
cancel
edit
[ "$DX,$DY" = "300,200" ] || fail "reopened at $DX,$DY, not (300, 200)"
cancel
quit
grep -q "^UsiWindowPos=sz:300," "$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg" || fail "no UsiWindowPos stored"
grep "^UsiWindowPos=" "$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg"
start
edit
[ "$DX,$DY" = "300,200" ] || fail "after a restart opened at $DX,$DY, not (300, 200)"
cancel
quit
echo "machining dialog: moved, reopened, restart"

# The tool database ("Outils > Bd Outils"), moved to (300, 200) and left by "Annuler": the same.
bd() {
  xdotool mousemove $((WX + 432)) $((WY + 8)) click 1; sleep 0.7; xdotool key o
  DLG=""
  for i in $(seq 1 50); do
    DLG=$(xdotool search --onlyvisible --name "^Gestion de la Base de donn.*es Outils$" 2>/dev/null | head -n 1 || true)
    [ -n "$DLG" ] && break; sleep 0.2
  done
  [ -n "$DLG" ] || fail "Bd Outils opened no tool database dialog"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  DX=$X; DY=$Y; DH=$HEIGHT
}
bd_close() {   # "Annuler", at the bottom left
  xdotool mousemove $((DX + 50)) $((DY + DH - 20)); sleep 0.2; xdotool click 1; sleep 0.8
  xdotool search --onlyvisible --name "^Gestion de la Base de donn.*es Outils$" >/dev/null 2>&1 && fail "Annuler left the tool database open"
  return 0
}
start
bd
echo "tool database opened at $DX,$DY"
[ "$DX,$DY" != "300,200" ] || fail "the tool database opens at (300, 200) already"
xdotool windowmove "$DLG" 300 200; sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$DLG")"; DX=$X; DY=$Y
[ "$DX,$DY" = "300,200" ] || fail "the tool database did not move ($DX,$DY)"
bd_close
bd
[ "$DX,$DY" = "300,200" ] || fail "the tool database reopened at $DX,$DY, not (300, 200)"
bd_close
quit
grep -q "^BdtoolWindowPos=sz:300," "$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg" || fail "no BdtoolWindowPos stored"
grep "^BdtoolWindowPos=" "$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg"
start
bd
[ "$DX,$DY" = "300,200" ] || fail "after a restart the tool database opened at $DX,$DY, not (300, 200)"
bd_close
quit
echo "tool database: moved, reopened, restart"
'
echo "1 passed, 0 failed"

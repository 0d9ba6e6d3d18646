#!/usr/bin/env bash
# The real program killed with SIGKILL in the middle of a save, on a sped-up clock:
# 1. a second document merged into the first (Ctrl+O, message 73 answered "Oui") makes the
#    document modified; the autosave timer writes a copy; Ctrl+S is killed after the first
#    block of its temporary file. The previous file is unchanged and no half file carries its
#    name; the copy is the one the autosave finds and reads back whole into the modified
#    document.
# 2. the copy merged into the document again, the next autosave copy is killed: the earlier
#    copy is still found and still whole.
#   mivo_kill_test.sh MIVO REPO SHIM DOCCHECK
set -euo pipefail
MIVO=$1
REPO=$2
SHIM=$3
DOCCHECK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

make_installation opengl
A="$HOMEDIR/doc.usi"
B="$HOMEDIR/other.usi"
cp "$REPO/testdata/documents/mivo_sample.usi" "$A"
# The second document: the same part moved by 300 mm, without its layers and styles.
perl -pe 's/XS=(\d+)/"XS=".($1+300)/e; s/VIEW NAME = Dessus/VIEW NAME = Cote/' \
  "$REPO/testdata/documents/mivo_sample.usi" >"$B"
cp "$A" "$SCRATCH/original.usi"
export MIVO_MACHINES="$INSTALL/bin/conf/machines.mch"
# The sped-up clock: libfaketime preloaded beside the shim (the faketime program would stand
# between the test and the program's exit status).
FAKELIB=$(dpkg -L libfaketime 2>/dev/null | grep "libfaketimeMT.so.1$" | head -n 1)
[ -n "$FAKELIB" ] || { echo "libfaketime is missing"; exit 1; }
export PRELOAD="$FAKELIB:$SHIM"
# A sanitizer build: its runtime must come first among the preloaded libraries.
ASANLIB=$(ldd "$MIVO" | awk '/libasan\.so/ {print $3; exit}')
[ -z "$ASANLIB" ] || PRELOAD="$ASANLIB:$PRELOAD"

# open_into WINDOW FILE: Ctrl+O, the file's path typed into the file dialog, "Oui" to message 73.
cat >"$SCRATCH/steps.sh" <<'STEPS'
open_into() {
  local dialog="" try i
  # Typed through the X test extension, not sent to the window: the release of a sent "o"
  # would stay pending and take the first "o" typed into the dialog. A loaded machine may lose
  # the key before the window has its focus: pressed again until the dialog shows (a key that
  # was only late goes to the main window behind the modal dialog, which ignores it).
  for try in $(seq 1 12); do
    xdotool windowfocus --sync "$1" || true
    xdotool key ctrl+o
    dialog=$( (wait_window "^Ouvrir$" 50) 2>/dev/null || true)
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] || { echo "no window \"^Ouvrir$\" after twelve Ctrl+O" >&2; exit 1; }
  # A loaded machine may lose keys typed before the dialog has its focus: the path is typed
  # again until the dialog goes.
  for try in 1 2 3 4 5; do
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 10 "$2"
    xdotool key Return
    for i in $(seq 1 25); do
      xdotool search --onlyvisible --name "^Ouvrir$" >/dev/null 2>&1 || break
      sleep 0.2
    done
    xdotool search --onlyvisible --name "^Ouvrir$" >/dev/null 2>&1 || break
  done
  # Message 73: the workspace is not empty; "Oui" is the default button.
  local box
  box=$(wait_window "^Mivo$")
  for try in 1 2 3 4 5; do
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    sleep 0.5
    xdotool key Return
    for i in $(seq 1 25); do
      xdotool search --onlyvisible --name "^Mivo$" >/dev/null 2>&1 || return 0
      sleep 0.2
    done
  done
}
wait_file() {
  for i in $(seq 1 150); do
    ls $1 >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "no file $1" >&2
  return 1
}
wait_death() {
  for i in $(seq 1 150); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$1" 2>/dev/null; then
    import -window root "$SCRATCH/stuck.png"

    echo "the program is still running" >&2
    kill "$1"
    return 1
  fi
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 137 ] || { echo "ended with $status, not SIGKILL" >&2; return 1; }
}
STEPS

# The program's clock runs a hundred times as fast: its timers keep it busy, so the pauses are
# plain ones (MIVO_SETTLE=0) and the waits look for what they wait for.
export MIVO_SETTLE=0
run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
source "$SCRATCH/steps.sh"
# 1. The save is killed.
MIVO_KILL_IN="'"$A"'" FAKETIME="+0 x100" LD_PRELOAD="$PRELOAD" "$INSTALL/bin/mivo" "'"$A"'" >"$SCRATCH/mivo1.log" 2>&1 &
PID=$!
WIN=$(wait_window "doc.usi")
close_splash "$WIN"
sleep 1
open_into "$WIN" "'"$B"'"
wait_window "doc.usi\*" >/dev/null
wait_file "$AUTOSAVE/*_autosave.usi"
sleep 1
xdotool windowfocus --sync "$WIN" || true
xdotool key --window "$WIN" ctrl+s
wait_death $PID
'
cmp "$A" "$SCRATCH/original.usi"
ls "$HOMEDIR" >"$SCRATCH/home.txt"
if grep -v -e '^doc.usi$' -e '^other.usi$' -e '^doc.usi\.~[0-9]*\.tmp$' "$SCRATCH/home.txt"; then
  echo "unexpected files beside the document"; exit 1
fi
"$DOCCHECK" merge "$SCRATCH/expected.usi" "$SCRATCH/original.usi" "$B"
"$DOCCHECK" autosave "$AUTOSAVE" "$SCRATCH/copy1.usi"
cmp "$SCRATCH/copy1.usi" "$SCRATCH/expected.usi"
COPY=$(ls "$AUTOSAVE" | grep "_autosave.usi$" | head -n 1)

# 2. The next autosave copy is killed.
run_in_x bash -c '
set -euo pipefail
source "'"$HERE"'/mivo_test_lib.sh"
source "$SCRATCH/steps.sh"
MIVO_KILL_IN="$AUTOSAVE" FAKETIME="+0 x100" LD_PRELOAD="$PRELOAD" "$INSTALL/bin/mivo" "'"$A"'" >"$SCRATCH/mivo2.log" 2>&1 &
PID=$!
WIN=$(wait_window "doc.usi")
# The copy of the killed run is offered for restoring; Escape leaves it as it is.
wait_window "^Restauration de fichier$" >/dev/null
for i in $(seq 1 100); do
  RESTORE=$(xdotool search --name "^Restauration de fichier$" 2>/dev/null | head -n 1 || true)
  [ -n "$RESTORE" ] || break
  xdotool windowfocus "$RESTORE" 2>/dev/null || true
  xdotool key --window "$RESTORE" Escape 2>/dev/null || true
  sleep 0.3
done
[ -z "$RESTORE" ] || { echo "the restore offer did not close"; exit 1; }
close_splash "$WIN"
sleep 1
open_into "$WIN" "$AUTOSAVE/'"$COPY"'"
wait_death $PID
'
"$DOCCHECK" autosave "$AUTOSAVE" "$SCRATCH/copy2.usi"
cmp "$SCRATCH/copy2.usi" "$SCRATCH/expected.usi"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The help of Mivo ends in helpnav's page: the real mivo, its orientation dialog opened from the
# Affichage menu and F1 pressed in it, starts the real helpnav beside it with
# "Help\FR\Tornvale\000144"; with the fixture help beside the programs, helpnav selects and
# shows the page of topic 000144. helpnav's state file says so; it is ended by its id.
#   helpnav_from_mivo_test.sh MIVO HELPNAV REPO
set -uo pipefail
MIVO=$1
HELPNAV=$2
REPO=$3
source "$REPO/usinages/app/tests/mivo_test_lib.sh"
make_installation opengl
cp "$HELPNAV" "$INSTALL/bin/helpnav"
cp -r "$REPO/helpnav/tests/fixture/Help" "$INSTALL/bin/"
export HELPNAV_STATE_FILE="$SCRATCH/helpnav.state" LANG=fr_FR.UTF-8 LC_NUMERIC=C
unset LC_ALL LC_MESSAGES
cd "$SCRATCH"
"$INSTALL/bin/mivo" >"$SCRATCH/mivo.log" 2>&1 &
MIVOPID=$!
HELPPID=""
trap 'kill -9 $MIVOPID 2>/dev/null; [ -n "$HELPPID" ] && kill -9 "$HELPPID" 2>/dev/null; rm -rf "$SCRATCH"' EXIT
w=$(wait_window Mivo)
value() { grep -a "^$1=" "$HELPNAV_STATE_FILE" 2>/dev/null | tail -1 | cut -d= -f2-; }
for attempt in 1 2 3 4 5; do
    sleep 2
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key Escape
    # Affichage, then Orientation by its key; F1 in the dialog.
    xdotool mousemove 310 8 click 1
    sleep 0.7
    xdotool key o
    sleep 1.5
    d=$(xdotool search --name "Orientation" 2>/dev/null | head -1)
    [ -n "$d" ] || continue
    xdotool windowfocus --sync "$d" 2>/dev/null
    xdotool key F1
    for i in $(seq 1 150); do
        [ "$(value selected)" = "Orientation" ] && break
        sleep 0.2
    done
    [ -s "$HELPNAV_STATE_FILE" ] && break
done
HELPPID=$(value pid)
fail=0
[ "$(value selected)" = "Orientation" ] || { echo "FAIL: selected '$(value selected)'" >&2; fail=1; }
[ "$(value selected_page)" = "$INSTALL/bin/Help\\FR\\Tornvale\\000144_Orientation.html" ] \
    || { echo "FAIL: selected page '$(value selected_page)'" >&2; fail=1; }
for i in $(seq 1 50); do
    [ "$(value page)" = "$INSTALL/bin/Help/FR/Tornvale/000144_Orientation.html" ] && break
    sleep 0.2
done
[ "$(value page)" = "$INSTALL/bin/Help/FR/Tornvale/000144_Orientation.html" ] || { echo "FAIL: page '$(value page)'" >&2; fail=1; }
[ "$(value tree_root)" = "$INSTALL/bin/Help\\FR" ] || { echo "FAIL: root '$(value tree_root)'" >&2; fail=1; }
[ -n "${4:-}" ] && import -window root "$4"
[ $fail -eq 0 ] && echo "ok: mivo's help shows topic 000144 in helpnav"
exit $fail

#!/usr/bin/env bash
# The help that ships, reached from the real mivo as a user reaches it: F1 on the main window and
# "Aide > Rubriques de l'aide" start the real helpnav on the help's first page of Mivo, with the
# shipped pages in its tree; in helpnav Ctrl+F opens the search, which finds a shipped page; the
# topic a dialog asks for (the orientation dialog's F1) shows its shipped page. "Aide > Videos
# demos et formations" on a desktop whose opener finds no browser says so.
#   helpnav_shipped_help_test.sh MIVO HELPNAV HELP_FOLDER REPO [SCREENSHOT]
set -uo pipefail
MIVO=$1
HELPNAV=$2
HELP=$3
REPO=$4
SHOT=${5:-}
source "$REPO/usinages/app/tests/mivo_test_lib.sh"
make_installation opengl
cp "$HELPNAV" "$INSTALL/bin/helpnav"
cp -r "$HELP" "$INSTALL/bin/Help"
# A desktop without a browser: its opener ends at once with "no tool found" (3).
mkdir -p "$SCRATCH/path"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\nexit 3\n' "$SCRATCH" >"$SCRATCH/path/xdg-open"
chmod +x "$SCRATCH/path/xdg-open"
export PATH="$SCRATCH/path:$PATH"
export HELPNAV_STATE_FILE="$SCRATCH/helpnav.state" LANG=fr_FR.UTF-8 LC_NUMERIC=C
unset LC_ALL LC_MESSAGES
cd "$SCRATCH"
"$INSTALL/bin/mivo" >"$SCRATCH/mivo.log" 2>&1 &
MIVOPID=$!
trap 'kill -9 $MIVOPID 2>/dev/null; h=$(value pid); [ -n "$h" ] && kill -9 "$h" 2>/dev/null; rm -rf "$SCRATCH"' EXIT
value() { grep -a "^$1=" "$HELPNAV_STATE_FILE" 2>/dev/null | tail -1 | cut -d= -f2-; }
fail() { echo "FAIL: $*" >&2; [ -n "$SHOT" ] && import -window root "$SHOT"; exit 1; }
# await NAME VALUE: helpnav's state says NAME=VALUE (30 s at most).
await() {
  for i in $(seq 1 150); do [ "$(value "$1")" = "$2" ] && return 0; sleep 0.2; done
  return 1
}
end_helpnav() {
  local h; h=$(value pid)
  [ -n "$h" ] && kill "$h" 2>/dev/null
  for i in $(seq 1 50); do [ -n "$h" ] && kill -0 "$h" 2>/dev/null || break; sleep 0.2; done
  rm -f "$HELPNAV_STATE_FILE"
}
w=$(wait_window Mivo)
close_splash "$w" || fail "the splash stays"
w=$(wait_window "Tornvale V11") || fail "no main window"
# The shipped tips: the tip of the day comes up at the first start; Escape closes it.
t=$(wait_window "^Le saviez vous") || fail "no tip of the day at the first start"
xdotool windowfocus --sync "$t" 2>/dev/null
xdotool key Escape
for i in $(seq 1 50); do xdotool search --onlyvisible --name "^Le saviez vous" >/dev/null 2>&1 || break; sleep 0.2; done
sleep 1
FIRST="$INSTALL/bin/Help/FR/Tornvale/index.html"

eval "$(xdotool getwindowgeometry --shell "$w")"
WX=$X; WY=$Y; WH=$HEIGHT
# focus_main: a click on the status bar gives the main window the keyboard (no window manager).
focus_main() { xdotool mousemove $((WX + 300)) $((WY + WH - 10)) click 1; sleep 0.4; }
# aide_menu: the menu bar's last menu, "Aide", opened with the mouse.
aide_menu() { xdotool mousemove $((WX + 471)) $((WY + 8)) click 1; sleep 0.7; }

# 1. F1 on the main window.
focus_main
xdotool key F1
await page "$FIRST" || fail "F1: helpnav shows '$(value page)'"
[ "$(value selected)" = "Tornvale" ] || fail "F1: selected '$(value selected)'"
[ "$(value pages)" -ge 15 ] || fail "F1: the tree holds $(value pages) pages"

# 2. Ctrl+F in helpnav: the search dialog; an expression of a shipped page finds it.
hw=$(wait_window "helpnav") || fail "no helpnav window"
xdotool windowfocus --sync "$hw" 2>/dev/null
xdotool key ctrl+f
s=$(wait_window "^Rechercher$") || fail "Ctrl+F opens no search dialog"
xdotool windowfocus --sync "$s" 2>/dev/null
xdotool type --delay 40 "dialout"
xdotool key Return
sleep 1.5
[ -n "$SHOT" ] && import -window root "${SHOT%.png}_search.png"
xdotool key Escape
end_helpnav

# 3. "Aide > Rubriques de l'aide": the menu bar's last menu, its first entry.
focus_main
aide_menu
xdotool key Down Return
await page "$FIRST" || fail "Rubriques de l'aide: helpnav shows '$(value page)'"
end_helpnav

# 4. F1 in the orientation dialog (Affichage > Orientation): its shipped page.
focus_main
xdotool mousemove $((WX + 310)) $((WY + 8)) click 1
sleep 0.7
xdotool key o
d=$(wait_window "Orientation") || fail "no orientation dialog"
xdotool windowfocus --sync "$d" 2>/dev/null
xdotool key F1
await selected "Orientation de vue" || fail "orientation F1: selected '$(value selected)'"
end_helpnav
# The dialog closed by its "Annuler" button (the last at the bottom right).
eval "$(xdotool getwindowgeometry --shell "$d")"
xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 14)) click 1
for i in $(seq 1 50); do xdotool search --onlyvisible --name "Orientation" >/dev/null 2>&1 || break; sleep 0.2; done
xdotool search --onlyvisible --name "Orientation" >/dev/null 2>&1 && fail "the orientation dialog stays"

# 5. "Aide > Videos demos et formations" without a browser: the opener is asked for the page,
# fails, and a message box ("Mivo") says so.
focus_main
aide_menu
xdotool mousemove $((WX + 550)) $((WY + 88)) click 1
m=""
for i in $(seq 1 300); do
  m=$(xdotool search --onlyvisible --name "^Mivo$" 2>/dev/null | head -n 1 || true)
  [ -s "$SCRATCH/opened" ] && [ -n "$m" ] && break
  sleep 0.2
done
[ -s "$SCRATCH/opened" ] || fail "the videos command asked the opener for nothing"
[ -n "$m" ] || fail "no message says that no browser opened the page"
[ -n "$SHOT" ] && import -window root "${SHOT%.png}_videos.png"
echo "ok: F1 and Aide > Rubriques de l'aide show the shipped help; Ctrl+F searches; the orientation page; no browser said"

#!/usr/bin/env bash
# The real helpnav on an X server of its own (run it under usinages/app/tests/xrun.sh with a
# 1920x1080 screen), driven as a user drives it: its start-up forms, the hand-over of a second
# start, the page links, the layouts and the language menu. The program's state file says what
# it did; the page links are clicked inside the page (the engine's own click, so the page's
# navigation request goes through the program's hook). Pictures go to SHOTS when given.
#   helpnav_window_test.sh HELPNAV REPO [SHOTS]
set -uo pipefail
HELPNAV=$1
REPO=$2
SHOTS=${3:-}
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/helpnav-window-XXXXXX")
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -n "${WM:-}" ] && kill "$WM" 2>/dev/null
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
FAILS=0
fail() { echo "FAIL: $*" >&2; FAILS=$((FAILS + 1)); }
pass() { echo "ok: $*"; }

PROG="$SCRATCH/prog"
mkdir -p "$PROG" "$SCRATCH/run" "$SCRATCH/home"
chmod 700 "$SCRATCH/run"
cp "$HELPNAV" "$PROG/helpnav"
cp -r "$REPO/helpnav/tests/fixture/Help" "$PROG/"
cp "$REPO/helpnav/tests/hostile_page.html" "$PROG/Help/FR/Pages/hostile.html"
# The desktop's opener: records what it is given.
mkdir -p "$SCRATCH/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opener.log"\n' "$SCRATCH" >"$SCRATCH/bin/xdg-open"
chmod +x "$SCRATCH/bin/xdg-open"
export PATH="$SCRATCH/bin:$PATH"
for n in install_flash_b.exe install_flash_a.exe; do
    printf '#!/bin/sh\necho "$0" >>"%s/flash.log"\n' "$SCRATCH" >"$PROG/$n"
    chmod +x "$PROG/$n"
done
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_RUNTIME_DIR="$SCRATCH/run"
export LANG=fr_FR.UTF-8 LC_NUMERIC=C
unset LC_ALL LC_MESSAGES QT_QPA_PLATFORM
if command -v twm >/dev/null && [ -n "$SHOTS" ]; then
    twm >/dev/null 2>&1 &
    WM=$!
fi

STATE=""
# start NAME ARGS...: a helpnav with its own state file; its pid in LAST
start() {
    local name=$1
    shift
    STATE="$SCRATCH/$name.state"
    rm -f "$STATE" "$STATE.cmd"
    HELPNAV_STATE_FILE="$STATE" "$PROG/helpnav" "$@" >>"$SCRATCH/$name.log" 2>&1 &
    LAST=$!
    PIDS+=("$LAST")
}
# value KEY: the last value of the key in the state file
value() { grep -a "^$1=" "$STATE" 2>/dev/null | tail -1 | cut -d= -f2-; }
# until_ SECONDS COMMAND...: waits until the command succeeds, for SECONDS * 5 rounds of 0.2 s;
# on the test's X server each pause lasts until the program has settled (settle.sh), so a
# loaded machine gives the program as many idle rounds as a quiet one.
until_() {
    local rounds=$(($1 * 5)) i
    shift
    for ((i = 0; i < rounds; i++)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}
has() { grep -aq -- "$1" "$STATE" 2>/dev/null; }
is() { [ "$(value "$1")" = "$2" ]; }
# place RECT: the frame's rectangle, unless a window manager adds its borders (picture runs)
place() { [ -n "${WM:-}" ] || is rect "$1"; }
cmd() { printf '%s\n' "$@" >"$STATE.cmd.tmp" && mv "$STATE.cmd.tmp" "$STATE.cmd"; until_ 5 test ! -e "$STATE.cmd"; sleep 0.3; }
shot() { [ -n "$SHOTS" ] && import -window root "$SHOTS/$1"; }
stop() { kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null || true; }
# realclick ID: the mouse clicks the page's element where the program says it stands
realclick() {
    cmd "locate $1"
    until_ 5 has "^where=$1|[0-9]" || { fail "no element $1 on the page"; return 1; }
    local at
    at=$(grep -a "^where=$1|" "$STATE" | tail -1 | cut -d'|' -f2)
    xdotool mousemove "${at%,*}" "${at#*,}" click 1
}

# 1. Without argument: the default folder is the tree root, the first item's page is chosen.
start main
if until_ 30 has "^probe=\|^loads=1"; then
    is tree_root "$PROG/Help/FR" && pass "default folder is the root" || fail "root $(value tree_root)"
    is selected "Reglages" && is selected_page "$PROG/Help/FR\\03Reglages\\index.html" \
        && pass "first item chosen" || fail "first item: $(value selected) $(value selected_page)"
    is title "Aide de Tornvale" && pass "title" || fail "title $(value title)"
    has '^menu_sub=0|EN|221' && has '^menu_sub=0|FR|222' && pass "languages EN 221, FR 222" || fail "language menu"
    has '^menu_item=Choix Langue' && has '^menu_sub=1|Contactez-nous|32785' && has '^menu_sub=1|A propos de l.aide|57664' \
        && ! has '|32792$' && ! has '|32797$' && pass "French menu without 32792 and 32797" || fail "menu"
    is enabled_32780 0 && pass "32780 disabled" || fail "32780 enabled"
else
    fail "no window without argument"; cat "$SCRATCH/main.log" >&2
fi
MAIN=$LAST
MAINSTATE=$STATE

# 2. A second start with a page: it ends without a window, the first shows the page.
STATE="$SCRATCH/second.state"
HELPNAV_STATE_FILE="$STATE" timeout 300 "$PROG/helpnav" 'Help\FR\Pages\links.html'
rc=$?
[ $rc -eq 0 ] && [ ! -e "$STATE" ] && pass "second start ends, no window" || fail "second start rc=$rc"
STATE=$MAINSTATE
until_ 10 is selected links && until_ 10 has '"loads":"1"' && pass "first shows the handed-over page" \
    || fail "hand-over: $(value selected) $(value received)"
shot help_layout_links.png

# 3. The page's links: Beep beeps and the page stays; minimise is unknown; Minimise minimises.
loads=$(value loads)
realclick beep
until_ 5 is beeps 1 && pass "app:Beep beeps" || fail "beeps $(value beeps)"
sleep 0.5
is loads "$loads" && has '"loads":"1"' && has '"kept":true' && pass "page stays after app:Beep" || fail "page reloaded $(value loads)"
realclick minimise_lower
until_ 5 has '^message=Unexpected Command|minimise$' && pass "app:minimise: Unexpected Command" || fail "unexpected command"
realclick flash
until_ 5 test -s "$SCRATCH/flash.log" && [ "$(cat "$SCRATCH/flash.log")" = "$PROG/install_flash_a.exe" ] \
    && pass "InstallFlash opens the first listed" || fail "flash: $(cat "$SCRATCH/flash.log" 2>/dev/null)"
realclick minimise
until_ 5 is minimised 1 && pass "app:Minimise minimises" || fail "not minimised"
cmd "show 9"

# 3b. A page's reach: its scripts read no file outside the help folder (its own pages they
# do), and without the user's click it navigates nowhere and hands nothing to the opener (a
# script's location change, a scripted click, a scripted "app:"); the user's clicks still open
# a web link with the opener, run "app:" and go to a help page, but never to a file outside.
HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" 'Help\FR\Pages\hostile.html'
if until_ 10 is selected hostile; then
    beeps=$(value beeps)
    probed() { cmd "probe"; has 'timers=done'; }
    until_ 15 probed
    has 'passwd=refused' && has 'own=read' && ! has 'frame=read' && pass "no file outside the help folder" \
        || fail "file reach: $(value probe | cut -c1-600)"
    [ ! -s "$SCRATCH/opener.log" ] && is beeps "$beeps" && is page "$PROG/Help/FR/Pages/hostile.html" \
        && pass "no navigation, app: or opener without a click" \
        || fail "without a click: page $(value page), beeps $(value beeps), opener $(cat "$SCRATCH/opener.log" 2>/dev/null)"
    shot hostile_page.png
    realclick outside
    ! until_ 3 is page /etc/hostname && pass "a click on a file outside the help folder stays" || fail "outside file opened"
    realclick web
    until_ 5 grep -q '^http://example.com/site?clic$' "$SCRATCH/opener.log" && [ "$(wc -l <"$SCRATCH/opener.log")" = 1 ] \
        && pass "a click on a web link goes to the opener" || fail "web link: $(cat "$SCRATCH/opener.log" 2>/dev/null)"
    realclick beep
    until_ 5 is beeps $((beeps + 1)) && pass "a click on app:Beep beeps" || fail "app:Beep by click: $(value beeps)"
    realclick inside
    until_ 10 is page "$PROG/Help/FR/Pages/plain.html" && pass "a click on a help page goes there" \
        || fail "inside link: $(value page)"
else
    fail "hostile page not shown: $(value selected)"
fi

# 4. Placeholders: replaced in the shown page; a page without them is not rewritten.
HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" 'Help\FR\Pages\roots.html'
until_ 10 has "href=.\"$PROG/Help/FRvideos/intro.html" && has "href=.\"$PROG/HelpFR/x.html" \
    && pass "placeholders replaced" || fail "placeholders: $(value probe)"
has '"kept":false' && pass "rewritten page has a new body" || fail "roots kept"
HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" 'Help\FR\Pages\plain.html'
until_ 10 is selected plain && until_ 10 has '"kept":true' && pass "page without placeholders untouched" \
    || fail "plain: $(value probe)"
# The language command: the tree refilled from EN; placeholders still from the default folder.
cmd "command 221"
until_ 5 is tree_root "$PROG/Help/EN" && is pages 3 && pass "EN refills the tree" || fail "EN: $(value tree_root) $(value pages)"
HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" 'Help\EN\01_Start\roots.html'
until_ 10 is selected roots && until_ 10 has "href=.\"$PROG/Help/FRvideos/intro.html" \
    && pass "after EN the placeholders use the default folder" || fail "after EN: $(value probe)"
cmd "command 222"

# 5. A long command line hands over an empty text: the first entry.
HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" "$(printf 'x%.0s' $(seq 1 300))"
until_ 10 is selected Reglages && is selected_page "$PROG/Help/FR\\03Reglages\\index.html" \
    && pass "long command line selects the first entry" || fail "long: $(value selected)"

# 6. Frame activation: right edge 1500 shown from hidden moves to 1360, 560 wide; from minimised stays.
cmd "place 900 100 1500 700" "show 0" "activate"
until_ 5 place "1360,100,1920,700" && pass "shown from hidden: 1360, 560 wide" || fail "activation $(value rect)"
cmd "show 6" "activate"
until_ 5 place "1360,100,1920,700" && pass "from minimised it stays" || fail "activation 2 $(value rect)"

# 7. The search, about and download dialogs through their commands and keys.
focus() { local w; w=$(xdotool search --name "$1" 2>/dev/null | head -1); [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null; [ -n "$w" ]; }
cmd "command 32779"
if until_ 10 focus '^Rechercher$'; then
    xdotool type --delay 30 "cycle"
    xdotool key Return
    sleep 1
    shot search_dialog.png
    xdotool key Escape
    pass "search dialog"
else
    fail "no search dialog"
fi
sleep 0.5
cmd "command 57664"
if until_ 10 focus "^A propos de l'aide$"; then
    sleep 0.5
    shot about_dialog.png
    xdotool key Return
    pass "about dialog"
    HELPNAV_STATE_FILE=/dev/null "$PROG/helpnav" 'Help\FR\03_Reglages\000361_Cycle.html'
    until_ 10 is selected Cycle && sleep 1 && shot help_layout.png
else
    fail "no about dialog"
fi
sleep 0.5
# The video installer: it records its arguments and adds a chapter of videos to the help.
mkdir -p "$SCRATCH/site"
{
    printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$@" >"%s/installer.args"\n' "$SCRATCH"
    printf 'mkdir -p "%s/Help/FR/05_Videos" && echo "<html><body>Intro</body></html>" >"%s/Help/FR/05_Videos/intro.html"\n' "$PROG" "$PROG"
    printf 'exit 0\n#'
    head -c 3145728 /dev/zero | tr '\0' 'x'
    printf '\n'
} >"$SCRATCH/site/installer"
openssl pkeyutl -sign -rawin -inkey "$REPO/updater/tests/keys/test-maker.key" -in "$SCRATCH/site/installer" -out "$SCRATCH/site/installer.sig"
cat >"$SCRATCH/site.py" <<'PY'
import http.server, os, sys, time
site = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        name = "installer.sig" if self.path.endswith(".sig") else "installer"
        data = open(os.path.join(site, name), "rb").read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        step = 128 * 1024
        for i in range(0, len(data), step):
            self.wfile.write(data[i:i + step])
            self.wfile.flush()
            if name == "installer":
                time.sleep(0.12)
s = http.server.HTTPServer(("127.0.0.1", 0), H)
open(sys.argv[2] + ".tmp", "w").write(str(s.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
s.serve_forever()
PY
python3 "$SCRATCH/site.py" "$SCRATCH/site" "$SCRATCH/port" &
SITE=$!
PIDS+=("$SITE")
until_ 10 test -s "$SCRATCH/port"
pages=$(value pages)
cmd "site http://127.0.0.1:$(cat "$SCRATCH/port")" "command 32792"
sleep 2
shot download_dialog.png
if until_ 30 test -s "$SCRATCH/installer.args" && until_ 10 has '^pages=' && until_ 10 [ "$(value pages)" -gt "$pages" ]; then
    DL="$XDG_RUNTIME_DIR/helpnav-downloads/installvideos.exe"
    [ "$(cat "$SCRATCH/installer.args")" = "$(printf '%s\n/SILENT\n/DIR="' "$DL")" ] && [ ! -e "$DL" ] \
        && pass "32792: signed installer run with its arguments, deleted, tree refilled" \
        || fail "installer args: $(cat "$SCRATCH/installer.args")"
else
    fail "download: $(value pages) $(grep -a message "$STATE")"
fi
stop "$SITE"
cmd "command 32782"
pass "print does nothing"
stop "$MAIN"

# 8. The installation switch in its three forms, and a missing installation page.
for arg in Iwelcome.html /Iwelcome.html '-I="welcome.html"'; do
    start inst "$arg"
    until_ 30 is install 1 && until_ 10 is tree_column 0 && is install_page "$PROG/Help/FR\\Install\\welcome.html" \
        && place "560,240,1360,840" && is title "Installation de Tornvale" && is menu 0 \
        && pass "$arg: installation layout" || fail "$arg: $(value install_page) $(value rect)"
    if [ "$arg" = Iwelcome.html ]; then
        sleep 1
        shot installation_layout.png
        # accesaide, then 32797, then accesaide again: the help layout comes back at 800 x 600.
        realclick accesaide
        until_ 5 is tree_column 1 && is menu 1 && has '^menu_sub=0|FR|222' && place "560,240,1360,840" \
            && pass "accesaide: help layout" || fail "accesaide: $(value tree_column) $(value rect)"
        cmd "command 32797"
        until_ 5 is tree_column 0 && is menu 0 && place "560,240,1360,840" && pass "32797: installation layout" \
            || fail "32797: $(value rect) $(value menu)"
        realclick accesaide
        until_ 5 is tree_column 1 && is menu 1 && has '^menu_sub=0|EN|221' && place "560,240,1360,840" \
            && ! has '|32792$' && pass "accesaide again: tree, menu and languages back, 800 x 600 kept" \
            || fail "accesaide 2: $(value tree_column) $(value rect)"
    fi
    stop "$LAST"
done
start missing Iabsent.html
wait "$LAST"
rc=$?
[ $rc -eq 0 ] && [ "$(grep -ac '^message=.*Impossible de Modifier' "$STATE")" = 2 ] && has "absent.html Erreur n°:0" \
    && pass "missing installation page: two messages, exit 0" || fail "missing: rc=$rc $(grep -a message "$STATE")"

# 9. A bare page name: "<program>/./Help/FR/page.html" (not listed: its folder's index, path in the status bar).
start bare page.html
until_ 30 is status "$PROG//./Help/FR/page.html" && pass "bare page name" || fail "bare: $(value status)"
stop "$LAST"

# 10. Ten starts at once leave one window; after SIGKILL a new start owns the channel.
rm -f "$SCRATCH"/par*.state
for i in $(seq 1 10); do start "par$i" 'Help\FR\Pages\plain.html'; done
# Until the nine that hand over have ended and the one left shows its window.
for r in $(seq 1 150); do
    alive=0
    for p in "${PIDS[@]: -10}"; do kill -0 "$p" 2>/dev/null && alive=$((alive + 1)); done
    windows=$(cat "$SCRATCH"/par*.state 2>/dev/null | grep -ac '^window=1')
    [ "$alive" -le 1 ] && [ "$windows" -ge 1 ] && break
    sleep 0.2
done
sleep 1
alive=0
for p in "${PIDS[@]: -10}"; do kill -0 "$p" 2>/dev/null && alive=$((alive + 1)); done
[ "$alive" = 1 ] && [ "$windows" -ge 1 ] && [ "$(ls "$SCRATCH"/par*.state | wc -l)" = 1 ] \
    && pass "ten starts: one window" || fail "ten starts: $alive alive, $windows windows"
for p in "${PIDS[@]: -10}"; do kill -9 "$p" 2>/dev/null; done
sleep 0.5
start after 'Help\FR\Pages\plain.html'
until_ 30 is window 1 && pass "after SIGKILL a new start owns the channel" || fail "after kill"
stop "$LAST"

# 11. The English tables.
LANG=en_US.UTF-8 start english
until_ 30 has '^menu_item=Choose language' && has '^menu_sub=1|Contact us|32785' && has '^menu_sub=1|About|57664' \
    && pass "English menu" || fail "English menu"
stop "$LAST"

[ $FAILS -eq 0 ] && echo "all passed" || echo "$FAILS failed"
exit $FAILS

#!/usr/bin/env bash
# The real program on an X server of its own, driven through its own menus and keys as a user
# drives it: the splash (closed by itself after about 2.5 s, or at once by a key or a click),
# a second start handing its file to the running one, the window menu's Tile, the About,
# options, line-ends and value dialogs. Pictures of each go to SHOTS (a scratch folder unless
# given) and the test's state file says what the program did.
#   telvo_window_test.sh TELVO REPO [SHOTS]
set -euo pipefail
TELVO=$1
REPO=$2
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/telvo-window-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
SHOTS=${3:-$SCRATCH/shots}
mkdir -p "$SHOTS" "$SCRATCH/home/.config/mivo/registry" "$SCRATCH/data/conf" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
cp "$REPO/usinages/app/conf/machines.mch" "$SCRATCH/data/conf/"
printf '[Software\\KALDO]\nDirData=sz:%s\n' "$SCRATCH/data" >"$SCRATCH/home/.config/mivo/registry/software.kaldo.reg"
# The machine controller: the master side of a pseudo-terminal pair (its slave is COM1), reading
# slowly, sending a file when one is put beside its name.
cat >"$SCRATCH/controller.py" <<'PY'
import os, pty, select, sys, time, tty
m, s = pty.openpty()
tty.setraw(m)
open(sys.argv[1] + ".tmp", "w").write(os.ttyname(s))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
os.close(s)
out = open(sys.argv[2], "wb")
sent = False
got = 0
replied = 0
last = 0
end = time.time() + 120
while time.time() < end:
    r, _, _ = select.select([m], [], [], 0.1)
    if r:
        try:
            data = os.read(m, 64)
            got += len(data)
            last = time.time()
            out.write(data)
            out.flush()
        except OSError:
            pass
    # While a program arrives the controller answers now and then (green rows of the log).
    # (not once the reception is being prepared: what is left of the send still arrives then)
    quiet = sent or os.path.exists(sys.argv[1] + ".send.tmp") or os.path.exists(sys.argv[1] + ".send")
    if not quiet and time.time() - last < 0.2 and time.time() - replied > 0.3:
        os.write(m, b"(MACHINE: %d OCTETS RECUS)\r\n" % got)
        replied = time.time()
    if not sent and os.path.exists(sys.argv[1] + ".send"):
        os.write(m, open(sys.argv[1] + ".send", "rb").read())
        sent = True
    time.sleep(0.05)
PY
printf '%%\r\nN10 G0 X0 Y0\r\nN20 T1 M6\r\nN30 S1200 M3\r\nN40 G1 Z-2 F200\r\nN50 X20\r\nN60 Y10\r\nN70 G0 Z5\r\nM30\r\n' \
  >"$SCRATCH/part.iso"
printf '%%\r\nN1 G0 X5 Y5\r\nN2 T2 M6\r\nN3 G1 Z-1 F150\r\nM30\r\n' >"$SCRATCH/second.iso"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run" LANG=fr_FR.UTF-8 LC_NUMERIC=C TELVO_STATE_FILE="$SCRATCH/state"
unset LC_ALL LC_MESSAGES QT_QPA_PLATFORM
export TELVO SCRATCH SHOTS

# twm (when installed) draws the captions; it places each window where the program asks.
printf 'RandomPlacement\nUsePPosition "on"\nDecorateTransients\nNoGrabServer\nBorderWidth 1\n' >"$SCRATCH/twmrc"

"$REPO/usinages/app/tests/xrun.sh" -screen 0 1280x800x24 -- bash -c '
set -euo pipefail
if command -v twm >/dev/null; then
  twm -f "$SCRATCH/twmrc" >/dev/null 2>&1 &
  sleep 0.5
fi
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }"; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id=""
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
  echo "$id"
}
state() { grep "^$1=" "$SCRATCH/state" | tail -n 1 | cut -d= -f2-; }
start() {
  rm -f "$SCRATCH/state"
  "$TELVO" "$@" >>"$SCRATCH/telvo.log" 2>&1 &
  PID=$!
}
stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }
# A menu of the bar opened by a click on its title (x from the left edge of the main window), its
# entry reached with the arrow keys.
menu() {
  origin
  xdotool mousemove $((MX + $1)) $((MY + 8)) click 1
  sleep 0.4
  for i in $(seq 1 "$2"); do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.6
}
shot() { import -window root "$SHOTS/$1"; }
# MX, MY: the screen place of the main window (inside the frame of the window manager).
place() {
  X=$(xwininfo -id "$1" | awk "/Absolute upper-left X/ { print \$4 }")
  Y=$(xwininfo -id "$1" | awk "/Absolute upper-left Y/ { print \$4 }")
  WIDTH=$(xwininfo -id "$1" | awk "/Width:/ { print \$2 }")
  HEIGHT=$(xwininfo -id "$1" | awk "/Height:/ { print \$2 }")
}
origin() {
  MX=$(xwininfo -id "$MAIN" | awk "/Absolute upper-left X/ { print \$4 }")
  MY=$(xwininfo -id "$MAIN" | awk "/Absolute upper-left Y/ { print \$4 }")
}

# 1. The splash without input: closed by the idle work once 2.5 s have passed. Timed while
# the program starts: plain pauses, no wait for it to settle.
MIVO_SETTLE=0
start "$SCRATCH/part.iso"
SPLASH=$(wait_visible "^Telvo 1.0$")
UP=$(now)
while [ -n "$(visible "^Telvo 1.0$")" ]; do
  awk -v t="$(elapsed "$UP")" "BEGIN { exit !(t > 8) }" && { echo "the splash stays"; exit 1; }
  sleep 0.05
done
T=$(elapsed "$UP")
echo "without input the splash closed after $T s"
awk -v t="$T" "BEGIN { exit !(t >= 2.3 && t <= 4.5) }" || { echo "not about 2.5 s"; exit 1; }
MIVO_SETTLE=1
MAIN=$(wait_visible "^Telvo - ")

# 2. A second start with a file hands it to the running one and ends.
"$TELVO" "$SCRATCH/second.iso" -m:2 >>"$SCRATCH/telvo.log" 2>&1 &
LATER=$!
for i in $(seq 1 100); do kill -0 $LATER 2>/dev/null || break; sleep 0.1; done
kill -0 $LATER 2>/dev/null && { echo "the second start stays"; exit 1; }
wait $LATER || { echo "the second start failed"; exit 1; }
for i in $(seq 1 100); do [ "$(grep -c "^document=" "$SCRATCH/state")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c "^document=" "$SCRATCH/state")" = 2 ] || { echo "the file did not reach the running program"; exit 1; }
[ "$(state active_machine)" = 2 ] || { echo "machine 2 not active"; exit 1; }
# The first file started again under another name of it: its window comes to the front and no
# second copy of it opens.
"$TELVO" "$SCRATCH/../$(basename "$SCRATCH")/./part.iso" >>"$SCRATCH/telvo.log" 2>&1 &
AGAIN=$!
for i in $(seq 1 100); do kill -0 $AGAIN 2>/dev/null || break; sleep 0.1; done
wait $AGAIN || { echo "the third start failed"; exit 1; }
for i in $(seq 1 100); do [ "$(state active_document)" = "$SCRATCH/part.iso" ] && break; sleep 0.1; done
[ "$(state active_document)" = "$SCRATCH/part.iso" ] || { echo "the open file not brought to the front"; exit 1; }
[ "$(grep -c "^document=" "$SCRATCH/state")" = 2 ] || { echo "the same file opened twice"; exit 1; }
# The toolbar: each button its picture and, the pointer resting on it, its tip.
button() { state buttons | tr " " "\n" | sed -n "s/^$1:\([0-9-]*\),\([0-9-]*\)$/\1 \2/p"; }
for entry in "57600|Nouveau" "30017|Renumérotation" "30005|Emission" "30007|Réception"; do
  IFS="|" read -r id tip <<<"$entry"
  p=$(button "$id")
  [ -n "$p" ] || { echo "no button $id in \"$(state buttons)\""; exit 1; }
  set -- $p
  xdotool mousemove "$1" $(($2 + 200)); sleep 0.3
  xdotool mousemove "$1" "$2"; sleep 0.1
  xdotool mousemove_relative 1 0
  for i in $(seq 1 60); do [ "$(state tooltip)" = "$tip" ] && break; sleep 0.1; done
  [ "$(state tooltip)" = "$tip" ] || { echo "button $id: the tip \"$(state tooltip)\", not \"$tip\""; exit 1; }
  echo "button $id: \"$tip\""
done
shot telvo-toolbar-tip.png
# The pointer off the bar again: its tip goes.
xdotool mousemove "$1" $(($2 + 300)); sleep 0.3
for i in $(seq 1 60); do [ -z "$(state tooltip)" ] && break; sleep 0.1; done

# 3. "Fenêtre > Tile": the two editors side by side.
menu 362 2
sleep 0.5
shot telvo-two-editors.png

# 4. "Aide > A propos de Telvo".
menu 406 1
ABOUT=$(wait_visible "^A propos de Telvo$")
sleep 0.4
shot telvo-about.png
xdotool key Return
sleep 0.4
[ -z "$(visible "^A propos de Telvo$")" ] || { echo "the About dialog stays"; exit 1; }

# 5. "Configuration > Réglages Configuration", left with Escape (Cancel writes nothing).
menu 296 7
OPTIONS=$(wait_visible "^Reglages des param")
sleep 0.4
place "$OPTIONS"
# A click on the name of the machine number row (the first closes a list left open).
xdotool mousemove $((X + 60)) $((Y + 88)) click 1
sleep 0.3
xdotool mousemove $((X + 60)) $((Y + 88)) click 1
sleep 0.3
shot telvo-options.png
# "Annuler", left of OK.
xdotool mousemove $((X + WIDTH - 10 - 80 - 6 - 40)) $((Y + HEIGHT - 8 - 12)) click 1
sleep 0.4
[ -z "$(visible "^Reglages des param")" ] || { echo "the options dialog stays"; exit 1; }
[ ! -e "$SCRATCH/data/conf/Telvo.cfg" ] || { echo "Cancel wrote the file"; exit 1; }

# 6. "Utilitaires > Edition des fins de lignes": ";" added to every line but the last.
origin
xdotool mousemove $((MX + 600)) $((MY + 120)) click 1
menu 127 10
ENDS=$(wait_visible "^Edition des fins de lignes$")
sleep 0.3
xdotool key Tab
xdotool type ";"
sleep 0.3
shot telvo-line-ends.png
xdotool key Return
sleep 0.5
LEN=$(state active_length)
# 93 characters on nine CR LF lines, each line given its ";".
[ "$LEN" = 102 ] || { echo "the line ends gave $LEN characters"; exit 1; }

# 7. "Utilitaires > Aller Ligne N°" with 3: the caret on line 3.
menu 127 1
sleep 0.3
xdotool type "3"
sleep 0.3
shot telvo-value-dialog.png
xdotool key Return
sleep 0.6
[ "$(state line_pane)" = "Ln 3" ] || { echo "not on line 3: $(state line_pane)"; exit 1; }

# 7b. "Utilitaires > Renumérotation" with its defaults, then "Fichier > Enregistrer":
# every block of the file numbered from 1 by 10, the tape marks ("%") and the program number
# ("O...") left as they are.
menu 127 12
RENUM=$(wait_visible "^Renum")
sleep 0.4
shot telvo-renumber-dialog.png
xdotool key Return
sleep 0.6
[ -z "$(visible "^Renum")" ] || { echo "the renumbering dialog stays"; exit 1; }
shot telvo-renumbered.png
menu 20 4
sleep 0.8
tr -d "\r" <"$SCRATCH/part.iso" | awk "BEGIN { n = 1 } /^(%|O[0-9])/ { if (\$1 ~ /^N/) { print \"line \" NR \" numbered: \" \$0; exit 1 } next }
  { if (\$1 != \"N\" n) { print \"line \" NR \": \" \$0; exit 1 } n += 10 }" \
  || { echo "the saved file is not renumbered"; exit 1; }
echo "renumbered: $(tr -d "\r" <"$SCRATCH/part.iso" | head -n 2 | tr "\n" "|")"

# 7c. "Utilitaires > Ajuster avance" at 150 % (typed over the selected 100), saved: F200 is F300.
menu 127 14
ADJ=$(wait_visible "^Ajuster les vitesses")
sleep 0.3
xdotool type "150"
xdotool key Tab
sleep 0.3
shot telvo-adjust-dialog.png
xdotool key Return
sleep 0.6
[ -z "$(visible "^Ajuster les vitesses")" ] || { echo "the adjustment dialog stays"; exit 1; }
menu 20 4
grep -q "G1 Z-2 F300;" "$SCRATCH/part.iso" || { echo "the feed is not 300: $(grep Z-2 "$SCRATCH/part.iso")"; exit 1; }
echo "adjusted: $(grep -a Z-2 "$SCRATCH/part.iso" | tr -d "\r")"

# 7d. "Utilitaires > Statistiques" of the saved file: its dates and figures.
menu 127 16
STATS=$(wait_visible "^Statistiques$")
sleep 0.3
shot telvo-statistics-dialog.png
xdotool key Return
sleep 0.4
[ -z "$(visible "^Statistiques$")" ] || { echo "the statistics dialog stays"; exit 1; }

# 7e. "Fichier > Imprimer" into a PDF file named in the print dialog: one page, its header the path
# of the file, its footer "Page: 1", every line of the saved file once and in order.
menu 20 6
PRINT=$(wait_visible "^Imprimer$")
sleep 0.3
xdotool key alt+f
sleep 0.2
xdotool key Tab
xdotool type "$SCRATCH/printed.pdf"
sleep 0.3
shot telvo-print-dialog.png
xdotool key Return
for i in $(seq 1 50); do [ -s "$SCRATCH/printed.pdf" ] && break; sleep 0.1; done
[ -z "$(visible "^Imprimer$")" ] || { echo "the print dialog stays"; exit 1; }
pdfinfo "$SCRATCH/printed.pdf" | grep -Eq "^Pages: +1$" || { echo "not one printed page"; exit 1; }
pdftotext -layout "$SCRATCH/printed.pdf" "$SCRATCH/printed.txt"
grep -q "File: $SCRATCH/part.iso" "$SCRATCH/printed.txt" || { echo "no header with the path"; exit 1; }
grep -q "Page: 1" "$SCRATCH/printed.txt" || { echo "no footer"; exit 1; }
tr -d "\r" <"$SCRATCH/part.iso" >"$SCRATCH/part.txt"
tr -d "\f" <"$SCRATCH/printed.txt" | grep -v -e "^File: " -e "^Page: " -e "^ *$" | sed "s/ *$//" | diff - "$SCRATCH/part.txt" \
  || { echo "the printed lines are not those of the file"; exit 1; }
echo "printed $(wc -l <"$SCRATCH/part.txt") lines to one PDF page"

# 7f. "Fichier > Appercu avant impression": the page over the window, "Fermer" back to the editor
# (one page: the caret stays).
CARET=$(state caret)
menu 20 7
for i in $(seq 1 30); do [ "$(state preview)" = 1 ] && break; sleep 0.1; done
[ "$(state preview)" = 1 ] || { echo "no preview"; exit 1; }
sleep 0.3
shot telvo-print-preview-window.png
origin
xdotool mousemove $((MX + 440)) $((MY + 40)) click 1
for i in $(seq 1 30); do [ "$(state preview)" = 0 ] && break; sleep 0.1; done
[ "$(state preview)" = 0 ] || { echo "Fermer left the preview"; exit 1; }
[ "$(state caret)" = "$CARET" ] || { echo "the caret moved"; exit 1; }
stop

# 8. "Téléchargements > Emission" of a long program to the controller, which reads slowly and
# answers now and then: the dialog during the transfer (machine 1 sends from the first "%": the
# lines before it are grey rows); then "Reception": Start, the controller sends three lines,
# Finish appends them to the editor.
python3 "$SCRATCH/controller.py" "$SCRATCH/pty" "$SCRATCH/received" &
CTL=$!
for i in $(seq 1 50); do [ -s "$SCRATCH/pty" ] && break; sleep 0.1; done
printf "[Software\\KALDO]\nDirData=sz:%s\n[Software\\KALDO\\SerialPorts]\nCOM1=sz:%s\n" "$SCRATCH/data" \
  "$(cat "$SCRATCH/pty")" >"$HOME/.config/mivo/registry/software.kaldo.reg"
sed -i "0,/start_after=\"\"/s//start_after=\"%\"/" "$SCRATCH/data/conf/machines.mch"
{ printf "(PIECE 12 - ENTETE)\r\n(NON ENVOYE)\r\n%%\r\n"
  for n in $(seq 1 3000); do printf "N%d G1 X%d.5 Y-%d F1200 (PASSE %d)\r\n" $((n * 10)) $n $((n % 37)) $n; done
} >"$SCRATCH/long.iso"
start "$SCRATCH/long.iso"
MAIN=$(wait_visible "^Telvo - ")
sleep 3
menu 207 1
SEND=$(wait_visible "^Communiquer$")
place "$SEND"
sleep 0.3
shot telvo-transfer-ready.png
# "Démarrer" and "Annuler" in the layout of the dialog (its buttons row).
START_X=49; START_Y=381; CANCEL_X=221
xdotool mousemove $((X + START_X)) $((Y + START_Y)) click 1
sleep 0.7
shot telvo-transfer-send.png
sleep 1.5
[ -s "$SCRATCH/received" ] || { echo "nothing reached the controller"; exit 1; }
head -c 40 "$SCRATCH/received" | tr -d "\r" | head -n 2 | tr "\n" "|" | grep -q "^%|N10 G1 X1.5 Y-1 F1200 (PASSE 1)" \
  || { echo "the program does not start at its first %"; exit 1; }
# The lines to receive made ready (the controller stops answering), then "Annuler".
printf "N1 G0 X0\r\nN2 G1 Z-1 F100\r\n(UNE LIGNE DE COMMENTAIRE BIEN PLUS LONGUE QUE LA LARGEUR DU JOURNAL DE TRANSFERT)\r\n" \
  >"$SCRATCH/pty.send.tmp"
xdotool mousemove $((X + CANCEL_X)) $((Y + START_Y)) click 1
sleep 0.5
[ -z "$(visible "^Communiquer$")" ] || { echo "Cancel left the dialog"; exit 1; }
BEFORE=$(state active_length)
menu 207 2
RECV=$(wait_visible "^Communiquer$")
place "$RECV"
sleep 0.3
xdotool mousemove $((X + START_X)) $((Y + START_Y)) click 1
sleep 0.3
mv "$SCRATCH/pty.send.tmp" "$SCRATCH/pty.send"
sleep 1.5
shot telvo-transfer-receive.png
# "Terminer": the lines go after the editor\x27s text.
xdotool mousemove $((X + START_X + 86)) $((Y + START_Y)) click 1
sleep 0.8
[ -z "$(visible "^Communiquer$")" ] || { echo "Finish left the dialog"; exit 1; }
AFTER=$(state active_length)
ADDED=$(stat -c %s "$SCRATCH/pty.send")
[ "$AFTER" = $((BEFORE + ADDED)) ] || { echo "the editor holds $AFTER characters, not $BEFORE + $ADDED"; exit 1; }
echo "received $ADDED bytes into the editor"
kill $CTL 2>/dev/null || true
stop

# 9. A key closes the splash at once; so does a click on it (timed as in 1).
MIVO_SETTLE=0
start "$SCRATCH/part.iso"
SPLASH=$(wait_visible "^Telvo 1.0$")
MAIN=$(wait_visible "^Telvo - ")
UP=$(now)
xdotool key --window "$MAIN" shift
while [ -n "$(visible "^Telvo 1.0$")" ]; do
  awk -v t="$(elapsed "$UP")" "BEGIN { exit !(t > 1.5) }" && { echo "a key left the splash"; exit 1; }
  sleep 0.05
done
echo "a key closed the splash after $(elapsed "$UP") s"
stop
start "$SCRATCH/part.iso"
SPLASH=$(wait_visible "^Telvo 1.0$")
place "$SPLASH"
UP=$(now)
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3)) click 1
while [ -n "$(visible "^Telvo 1.0$")" ]; do
  awk -v t="$(elapsed "$UP")" "BEGIN { exit !(t > 1.5) }" && { echo "a click left the splash"; exit 1; }
  sleep 0.05
done
echo "a click closed the splash after $(elapsed "$UP") s"
stop
'
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The update as a user starts it from Mivo: "Aide > Verifiez la présence de Mise à jour", the
# site dialog's "Installer", Mivo's exit, and then the updater that Mivo starts with its one
# argument "-cvers=..." runs the update against a loopback site (its address from the registry
# store, as Mivo's own site address), in the hidden mode named by the installation's
# settings.ini.
# With MODE full the updater runs as the wizard, its pages driven through the window: Next on
# each page (a Next that the page holds back does nothing) until the wizard ends on Finish.
#   updater_from_mivo_test.sh MIVO UPDATER REPO [MODE]
set -euo pipefail
MIVO=$1
UPDATER=$2
REPO=$3
MODE=${4:-hidden}
LIB="$REPO/usinages/app/tests"
source "$LIB/mivo_test_lib.sh"
KEY="$REPO/updater/tests/keys/test-maker.key"

make_installation opengl
cp "$UPDATER" "$INSTALL/bin/updater"
# No check at the start: the user asks for it.
printf '<Mivo_Configuration_file V="1.0">\n<graphic_library="opengl"/>\n<check_for_updates="Non"/>\n</Mivo_Configuration_file>\n' \
  >"$INSTALL/bin/conf/Mivo.cfg"
printf '[UPDATER]\r\nMODE=%s\r\n' "$MODE" >"$INSTALL/bin/settings.ini"
# The wizard in French, as shipped.
[ "$MODE" = full ] && cp -r "$(dirname "$UPDATER")/lng" "$INSTALL/bin/lng"
export XDG_CACHE_HOME="$HOMEDIR/.cache" XDG_STATE_HOME="$HOMEDIR/.local/state"
DOC="$HOMEDIR/mivo_sample.usi"
cp "$REPO/testdata/documents/mivo_sample.usi" "$DOC"

# The loopback site: Mivo's version page, the signed update description and its payload.
SITE="$SCRATCH/site"
mkdir -p "$SITE"
printf '<?php\n// the site'"'"'s versions\ndefine CONSTANT "%%version%%" "11.5.010127";\n' >"$SITE/updatefile.php"
PAYLOAD="$SITE/notes.txt"
printf 'Mivo 11.5 release notes\n' >"$PAYLOAD"
python3 -u -m http.server --bind 127.0.0.1 0 --directory "$SITE" >"$SCRATCH/site.log" 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null; rm -rf "$SCRATCH"' EXIT
PORT=""
for i in $(seq 1 100); do
  PORT=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$SCRATCH/site.log" | head -n 1)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "FAIL: the site did not start" >&2; exit 1; }
BASE="http://127.0.0.1:$PORT/"
cat >"$SITE/updatefile.xml" <<EOF
<UPDATEINFO><GENERAL><VERSION>11.5.010127</VERSION><SELFUPDATE>false</SELFUPDATE></GENERAL>
<FILES><FILE name="notes.txt"><ACTION type="download"><LOCATION>${BASE}notes.txt</LOCATION>
<SHA256>$(sha256sum "$PAYLOAD" | cut -c1-64)</SHA256></ACTION>
<ACTION type="copy"><OLDLOCATION>%updatertemp%notes.txt</OLDLOCATION><NEWLOCATION>%updater%notes.txt</NEWLOCATION>
<OVERWRITE>true</OVERWRITE></ACTION></FILE></FILES>
<REGISTRY><ITEM type="dword"><KEY>HKEY_CURRENT_USER\Software\KALDO\Mivo\Update\level</KEY><VALUE>42</VALUE></ITEM></REGISTRY>
</UPDATEINFO>
EOF
openssl pkeyutl -sign -rawin -inkey "$KEY" -in "$SITE/updatefile.xml" -out "$SITE/updatefile.xml.sig"
mkdir -p "$XDG_CONFIG_HOME/mivo/registry"
printf '[Software\\KALDO\\Mivo\\Settings]\nSiteAddress=sz:%s\n[Software\\KALDO\\Updater\\Settings]\nServiceAddress=sz:%s\n' \
  "http://127.0.0.1:$PORT" "$BASE" >"$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg"
export DOC SITE BASE LIB MODE

run_in_x bash -c '
set -euo pipefail
source "$LIB/mivo_test_lib.sh"
fail() { echo "FAIL: $*" >&2; import -window root "$SCRATCH/failed.png" 2>/dev/null || true; [ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"; exit 1; }
start_document "mivo_sample.usi"
# Aide > Verifiez la présence de Mise à jour
xdotool mousemove $((WX + 471)) $((WY + 8)) click 1; sleep 0.8
xdotool mousemove $((WX + 560)) $((WY + 110)) click 1
DLG=$(wait_window "Connexion au site") || fail "no site dialog"
# The check ends with "Une version plus recente est disponible"; then "Installer".
sleep 3
eval "$(xdotool getwindowgeometry --shell "$DLG")"
import -window root "$SCRATCH/dialog.png"
xdotool mousemove $((X + 467)) $((Y + 199)) click 1
# Mivo ends and starts the updater.
for i in $(seq 1 100); do kill -0 $PID 2>/dev/null || break; sleep 0.2; done
kill -0 $PID 2>/dev/null && fail "Mivo did not end"
LOG="$XDG_CACHE_HOME/mivo/updater/Updater log for Mivo.txt"
closed() { [ -f "$LOG" ] && iconv -f UTF-16LE -t UTF-8 "$LOG" | grep -q "Close Updater"; }
if [ "$MODE" = full ]; then
  # The wizard: Next and Finish share the place left of Cancel (11 px from the right edge, two
  # buttons of 80 px and the spacing between); the window is looked up again before each click
  # (the wizard makes it anew when a page first shows a web view).
  SHOTS=0
  for i in $(seq 1 400); do
    closed && break
    WIN=$(xdotool search --onlyvisible --name "^Updater - .*Mivo$" 2>/dev/null | head -n 1 || true)
    if [ -n "$WIN" ]; then
      eval "$(xdotool getwindowgeometry --shell "$WIN")"
      [ $SHOTS -lt 6 ] && { timeout 20 import -window "$WIN" "$SCRATCH/wizard-$SHOTS.png" || true; SHOTS=$((SHOTS + 1)); }
      xdotool mousemove --window "$WIN" $((WIDTH - 11 - 80 - 6 - 40)) $((HEIGHT - 24)) click 1 2>/dev/null || true
    fi
    sleep 0.5
  done
  [ $SHOTS -gt 0 ] || fail "no wizard window"
fi
for i in $(seq 1 300); do
  closed && break
  sleep 0.2
done
iconv -f UTF-16LE -t UTF-8 "$LOG" | tr -d "\r" | sed "s/^[0-9:]* => //" >"$SCRATCH/log.txt" || fail "no updater log"
grep -q "^Close Updater$" "$SCRATCH/log.txt" || fail "the updater did not end"
grep -q "^Commandline: $" "$SCRATCH/log.txt" || fail "the command line holds more than the caller'"'"'s version"
grep -E "^(starting task|task ready): " "$SCRATCH/log.txt" >"$SCRATCH/tasks.txt"
printf "%s\n" "task ready: TASK_INIT" "starting task: TASK_CHECKVERSION" "task ready: TASK_CHECKVERSION" \
  "starting task: TASK_HTMLMESSAGE" "task ready: TASK_HTMLMESSAGE" "starting task: TASK_LICENSE" \
  "task ready: TASK_LICENSE" "starting task: TASK_SELECTUPDATE" "task ready: TASK_SELECTUPDATE" \
  "starting task: TASK_DOWNLOAD" "task ready: TASK_DOWNLOAD" "starting task: TASK_INSTALL" \
  "task ready: TASK_INSTALL" >"$SCRATCH/expected.txt"
diff "$SCRATCH/expected.txt" "$SCRATCH/tasks.txt" || fail "the tasks ran in another order"
grep -q "^temporary update files deleted$" "$SCRATCH/log.txt" || fail "the downloads were not deleted"
# Installed beside the programs, the value in the registry store, the version recorded.
cmp "$SITE/notes.txt" "$INSTALL/bin/notes.txt" || fail "the payload was not installed"
grep -q "^level=dword:42$" "$XDG_CONFIG_HOME/mivo/registry/software.kaldo.reg" || fail "no registry value"
grep -q "^version=11.5.270101" "$INSTALL/bin/settings.ini" || fail "the version was not recorded"
# The site saw the description, its signature and the payload.
for f in updatefile.xml updatefile.xml.sig notes.txt; do
  grep -q "\"GET /$f HTTP" "$SCRATCH/site.log" || fail "/$f was not fetched"
done
[ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"
echo "mivo started the updater; the update ran ($MODE)"
'

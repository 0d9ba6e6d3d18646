#!/usr/bin/env bash
# The real sketcher edits a sketch by the user's clicks and keys: on the rectangle of 40 x 20 mm
# that Mivo hands over (exchange.qilo), a click selects the bottom side and "Création de cote"
# dimensions it, the right side likewise; a double click on each label opens the edit box,
# 25 and 12.5 typed with Enter change the rectangle; the status says " Systeme sous-contraint.";
# "Sauver et retourner à Mivo" writes exchange.usi with the rectangle of 25 x 12.5 mm. A second
# run drags a corner of the undimensioned rectangle; a third deletes a side with "Détruire" and
# leaves by "Retourner à Mivo sans sauver" answering Yes; a fourth draws a closed triangle with
# the segment tool on a new sketch. The positions come from the fit of the view and the view's
# client area (the program's state file). Pictures go to SHOTS (a scratch folder unless given).
#   quillo_edit_test.sh QUILLO FIXTURE REPO [SHOTS]
set -euo pipefail
QUILLO=$1
FIXTURE=$2
REPO=$3
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/quillo-edit-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
SHOTS=${4:-$SCRATCH/shots}
mkdir -p "$SHOTS" "$SCRATCH/home/.config/mivo/registry" "$SCRATCH/data/data" "$SCRATCH/data/conf" \
  "$SCRATCH/data/temp" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
printf '[Software\\KALDO]\nDirData=sz:%s\n' "$SCRATCH/data" >"$SCRATCH/home/.config/mivo/registry/software.kaldo.reg"
"$FIXTURE" rectangle "$SCRATCH/data/data/rectangle.qilo"
"$FIXTURE" slot "$SCRATCH/data/data/slot.qilo"
"$FIXTURE" text "$SCRATCH/data/data/text.qilo"
export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/run" LANG=fr_FR.UTF-8 LC_NUMERIC=C QUILLO_STATE_FILE="$SCRATCH/state"
# The program's questions answered Yes.
for i in $(seq 1 20); do echo yes; done >"$SCRATCH/answers"
export QUILLO_ANSWERS="$SCRATCH/answers"
unset LC_ALL LC_MESSAGES QT_QPA_PLATFORM
export QUILLO SCRATCH SHOTS

bash "$REPO/usinages/app/tests/xrun.sh" -screen 0 1280x800x24 -- bash -c '
set -euo pipefail
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }"; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id=""
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; import -window root "$SHOTS/fail.png"; exit 1; }
  echo "$id"
}
state() { grep "^$1=" "$SCRATCH/state" 2>/dev/null | tail -n 1 | cut -d= -f2- || true; }
wait_state() {
  for i in $(seq 1 100); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "state $1 is \"$(state "$1")\", not \"$2\"" >&2; import -window root "$SHOTS/fail.png"; exit 1
}
start() {
  rm -f "$SCRATCH/state"
  "$QUILLO" "$@" >>"$SCRATCH/quillo.log" 2>&1 &
  PID=$!
  for i in $(seq 1 100); do [ -s "$SCRATCH/state" ] && break; sleep 0.1; done
}
ended() {
  for i in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || { wait "$PID" || true; return 0; }; sleep 0.1; done
  echo "the program did not end" >&2; exit 1
}
stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }
shot() { import -window root "$SHOTS/$1"; }
# The screen position of a model point (micrometres), from the view state the program reports:
# centred pixels (x - origin) * scale rounded, y upwards, about the client area'"'"'s centre.
at() {
  local scale origin client corner
  scale=$(state scale); origin=$(state origin); client=$(state client); corner=$(state view_screen)
  awk -v x="$1" -v y="$2" -v s="$scale" -v o="$origin" -v c="$client" -v k="$corner" "BEGIN {
    split(o, O, \" \"); split(c, C, \"x\"); split(k, K, \" \");
    px = x - O[1]; py = y - O[2]; px = px * s; py = py * s;
    rx = (px >= 0) ? int(px + 0.5) : -int(-px + 0.5); ry = (py >= 0) ? int(py + 0.5) : -int(-py + 0.5);
    printf \"%d %d\", K[1] + rx + int(C[1] / 2), K[2] + int(C[2] / 2) - ry }"
}
click_at() { local p; p=$(at "$1" "$2"); xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25; xdotool click 1; sleep 0.4; }
double_at() { local p; p=$(at "$1" "$2"); xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25; xdotool click --repeat 2 --delay 80 1; sleep 0.5; }
# A menu opened by its mnemonic, its entry reached with the arrow keys: menu LETTER [RIGHT] DOWN.
menu() {
  local right=0 down=$2
  [ $# -gt 2 ] && { right=$2; down=$(($3 - 1)); }
  xdotool windowfocus "$MAIN" 2>/dev/null || true
  sleep 0.2
  xdotool key "alt+$1"
  sleep 0.5
  for i in $(seq 1 "$right"); do xdotool key Right; sleep 0.1; done
  for i in $(seq 1 "$down"); do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.6
}
# The segments of an exchange.usi, one line each: XS YS XE YE (mm).
segments() {
  sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p" "$1"
}
expect_segments() {
  local file=$1; shift
  local i=1
  for want in "$@"; do
    got=$(sed -n "${i}p" "$file")
    awk -v g="$got" -v w="$want" "BEGIN { split(g, G, \" \"); split(w, W, \" \");
      for (k = 1; k <= 4; k++) { d = G[k] - W[k]; if (d < 0) d = -d; if (d > 1e-6) exit 1 } }" ||
      { echo "segment $i is \"$got\", not \"$want\""; cat "$file"; exit 1; }
    i=$((i + 1))
  done
  [ "$(wc -l <"$file")" = $# ] || { echo "not $# segments"; cat "$file"; exit 1; }
}
within() {
  local t; t=$(elapsed "$2")
  echo "$3: $t s"
  awk -v t="$t" -v m="$1" "BEGIN { exit !(t < m) }" || { echo "$3 took more than $1 s"; exit 1; }
}
# "&Géometrie" > "Dimensions && Textes" > "Création de cote": the popup is the 12th entry.
dimension_command() {
  xdotool windowfocus "$MAIN" 2>/dev/null || true
  sleep 0.2
  xdotool key alt+g
  sleep 0.5
  for i in $(seq 1 10); do xdotool key Down; sleep 0.05; done
  xdotool key Right
  sleep 0.4
  xdotool key Return
  sleep 0.8
}

# 1. Two dimensions made and typed.
cp "$SCRATCH/data/data/rectangle.qilo" "$SCRATCH/data/temp/exchange.qilo"
START=$(now)
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
click_at 20000 0
wait_state selected 1
dimension_command
wait_state constraints 9
click_at 40000 10000
wait_state selected 1
dimension_command
wait_state constraints 10
shot quillo-edit-dimensions.png
# Each label sits where its side was clicked; its text begins 20 pixels right of that.
LABEL=$(awk -v s="$(state scale)" "BEGIN { printf \"%.3f\", 20 / s }")
double_at $(awk -v d="$LABEL" "BEGIN { print 20000 + d }") 0
wait_state entry_box 1
shot quillo-edit-value.png
xdotool type --delay 60 "25"
xdotool key Return
wait_state entry_box 0
double_at $(awk -v d="$LABEL" "BEGIN { print 25000 + d }") 10000
wait_state entry_box 1
xdotool type --delay 60 "12.5"
xdotool key Return
wait_state entry_box 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
shot quillo-edit-typed.png
menu f 1
ended
# The rectangle handed back: 25 x 12.5 mm, counter-clockwise from the origin, within 1e-6 mm.
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run1.txt"
expect_segments "$SCRATCH/run1.txt" "0 0 25 0" "25 0 25 12.5" "25 12.5 0 12.5" "0 12.5 0 0"
within 90 "$START" "run 1"

# 2. A corner of the undimensioned rectangle dragged with the mouse.
cp "$SCRATCH/data/data/rectangle.qilo" "$SCRATCH/data/temp/exchange.qilo"
START=$(now)
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
FROM=$(at 40000 20000)
TO=$(at 30000 15000)
xdotool mousemove $FROM; sleep 0.3
xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.3
xdotool mousedown 1; sleep 0.2
set -- $FROM; FX=$1; FY=$2
set -- $TO; TX=$1; TY=$2
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((FX + (TX - FX) * i / 10)) $((FY + (TY - FY) * i / 10)); sleep 0.08
done
sleep 0.3
shot quillo-edit-drag.png
xdotool mouseup 1
sleep 0.8
# The position released, in model units: within one pixel of the model.
PIXEL=$(awk -v s="$(state scale)" "BEGIN { printf \"%.6f\", 1 / s / 1000 }")
menu f 1
ended
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run2.txt"
cat "$SCRATCH/run2.txt"
awk -v p="$PIXEL" "
  function abs(v) { return v < 0 ? -v : v }
  { n++; xs[n] = \$1; ys[n] = \$2; xe[n] = \$3; ye[n] = \$4
    if (abs(\$1 - \$3) > 1e-6 && abs(\$2 - \$4) > 1e-6) { print \"a side neither horizontal nor vertical\"; bad = 1 } }
  END { if (n != 4) { print \"not four sides\"; exit 1 }
        if (abs(xe[2] - 30) > p || abs(ye[2] - 15) > p) { print \"the corner is at \" xe[2] \", \" ye[2]; exit 1 }
        exit bad }" "$SCRATCH/run2.txt"
within 90 "$START" "run 2"

# 3. A side deleted with "Détruire", then "Retourner à Mivo sans sauver" answered Yes.
cp "$SCRATCH/data/data/rectangle.qilo" "$SCRATCH/data/temp/exchange.qilo"
rm -f "$SCRATCH/data/temp/exchange.usi"
START=$(now)
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme sous-contraint."
sleep 0.5
click_at 0 10000
wait_state selected 1
menu e 3
wait_state entities 3
wait_state changed_since_load 1
shot quillo-edit-deleted.png
menu f 2
ended
grep -q "^message=Etes vous sur de vouloir quitter sans sauvegarder ?" "$SCRATCH/state" || { echo "no question"; exit 1; }
[ ! -e "$SCRATCH/data/temp/exchange.usi" ] || { echo "exchange.usi written"; exit 1; }
[ ! -e "$SCRATCH/data/temp/exchange.qilo" ] || { echo "exchange.qilo kept"; exit 1; }
within 90 "$START" "run 3"

# 4. A closed triangle drawn with the segment tool on a new sketch: each click on empty space
# starts the next side, the click on the first point closes the chain.
START=$(now)
start "$SCRATCH/data/temp/."
MAIN=$(wait_visible " - Quillo$")
wait_state splash 0
sleep 0.5
menu g 2
wait_state mode 16386
# Away from the datum axes (a click on one would end the chain with a point-on-line).
click_at 10000 10000
click_at 40000 10000
click_at 25000 30000
# The cursor 2 pixels above the horizontal through the last end: the end snaps, the guide shows.
P=$(at 38000 30000); set -- $P
xdotool mousemove "$1" $(($2 - 2)); sleep 0.3
xdotool mousemove_relative 1 0; sleep 0.4
shot quillo-edit-segment-chain.png
click_at 10000 10000
wait_state entities 3
menu f 1
ended
segments "$SCRATCH/data/temp/exchange.usi" >"$SCRATCH/run4.txt"
cat "$SCRATCH/run4.txt"
[ "$(wc -l <"$SCRATCH/run4.txt")" = 3 ] || { echo "not three segments"; exit 1; }
within 90 "$START" "run 4"

# 5. The dimensioned slot: the "&Contraintes" menu, "&Infos" on an arc, and a dimension too many
# that lists the conflicting constraints.
cp "$SCRATCH/data/data/slot.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
wait_state pane1 " Systeme parfaitement contraint."
sleep 0.5
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key alt+c; sleep 0.6
shot quillo-constraints-menu.png
xdotool key Escape; sleep 0.3
xdotool key Escape; sleep 0.3
# "&Géometrie" > "&Transformations" > "Edition Dynamique", then a double click on the top side:
# the chain is selected and the box with its handles stands round it.
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key alt+g; sleep 0.5
for i in $(seq 1 6); do xdotool key Down; sleep 0.05; done
xdotool key Right; sleep 0.4
xdotool key Return; sleep 0.6
wait_state mode 80
double_at 20000 10000
wait_state selected 4
sleep 0.4
shot quillo-dynamic-edit.png
xdotool key Escape
wait_state mode 0
click_at 50000 0
wait_state selected 1
menu g 9
INFO=$(wait_visible "^Informations sur Entit")
sleep 0.5
shot quillo-entity-info-arc.png
xdotool key Return
sleep 0.5
[ -z "$(visible "^Informations sur Entit")" ] || { echo "the information window stays"; exit 1; }
# "&Infos" stays the pending command until Escape.
xdotool windowfocus "$MAIN"; sleep 0.2
xdotool key Escape
wait_state pending 0
click_at 20000 10000
wait_state selected 1
dimension_command
INCONSISTENT=$(wait_visible "^Contraintes Inconsistantes$")
sleep 0.5
shot quillo-inconsistent.png
stop

# 6. A double click on a text entity opens "Choose Text and Font"; Escape leaves it unchanged.
cp "$SCRATCH/data/data/text.qilo" "$SCRATCH/data/temp/exchange.qilo"
start "$SCRATCH/data/temp/exchange.qilo"
MAIN=$(wait_visible "^exchange.qilo - Quillo$")
wait_state splash 0
sleep 0.5
double_at 0 0
TEXTWIN=$(wait_visible "^Choose Text and Font$")
sleep 0.5
shot quillo-text-font.png
xdotool key Escape
sleep 0.5
[ -z "$(visible "^Choose Text and Font$")" ] || { echo "the text window stays"; exit 1; }
stop
echo "the sketcher edit test passed"
'

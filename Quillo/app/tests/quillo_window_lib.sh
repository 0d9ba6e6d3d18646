# Shared by the window tests of the real sketcher, with Mivo's test library. Sourced by a test's
# own shell: the scratch homes (the sketcher alone, or Mivo's installation with the sketcher
# beside it), the X server and the checks of the documents written. Sourced again in the shell
# that runs on the X server (in_x does it): the waits for windows and for the program's state
# file ($SCRATCH/state, written by the program under QUILLO_STATE_FILE), the program started
# and ended ($QUILLO, its log in $SCRATCH/quillo.log), pictures into $SHOTS, menus by their
# keys, the screen position of a model point, and Mivo's side of a hand-over. A failed wait
# puts the screen into $SHOTS/fail.png.

QUILLO_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
MIVO_TESTS="$QUILLO_TESTS/../../../usinages/app/tests"
declare -F make_installation >/dev/null || source "$MIVO_TESTS/mivo_test_lib.sh"

# sketcher_home NAME [SHOTS]: a scratch folder $SCRATCH (removed at the end) with the data
# folder $SCRATCH/data (data, conf, temp) named in the registry, a home and the environment the
# sketcher reads; pictures into SHOTS ($SCRATCH/shots unless given).
sketcher_home() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/quillo-$1-XXXXXX")
  trap 'rm -rf "$SCRATCH"' EXIT
  SHOTS=${2:-$SCRATCH/shots}
  mkdir -p "$SHOTS" "$SCRATCH/home/.config/mivo/registry" "$SCRATCH/data/data" "$SCRATCH/data/conf" \
    "$SCRATCH/data/temp" "$SCRATCH/run"
  chmod 700 "$SCRATCH/run"
  printf '[Software\\KALDO]\nDirData=sz:%s\n' "$SCRATCH/data" >"$SCRATCH/home/.config/mivo/registry/software.kaldo.reg"
  export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config" XDG_DATA_HOME="$SCRATCH/home/.local/share"
  export XDG_RUNTIME_DIR="$SCRATCH/run" LANG=fr_FR.UTF-8 LC_NUMERIC=C QUILLO_STATE_FILE="$SCRATCH/state"
  unset LC_ALL LC_MESSAGES QT_QPA_PLATFORM
  export QUILLO SCRATCH SHOTS
}

# mivo_home DOCUMENT [SHOTS]: Mivo's scratch installation (make_installation of Mivo's test
# library) with the sketcher beside it and its exchange folder bin/temp, DOCUMENT (of
# testdata/documents) as $HOMEDIR/part.usi, the sketcher's state file; pictures into SHOTS.
mivo_home() {
  make_installation gdi
  SHOTS=${2:-$SCRATCH/shots}
  mkdir -p "$SHOTS" "$INSTALL/bin/temp"
  cp "$QUILLO" "$INSTALL/bin/quillo"
  cp "$REPO/testdata/documents/$1" "$HOMEDIR/part.usi"
  export LANG=fr_FR.UTF-8 LC_NUMERIC=C MIVO_MACHINES="$REPO/usinages/app/conf/machines.mch"
  export QUILLO_STATE_FILE="$SCRATCH/state" SHOTS
}

# answer_yes: the program's questions answered Yes.
answer_yes() {
  local i
  for i in $(seq 1 20); do echo yes; done >"$SCRATCH/answers"
  export QUILLO_ANSWERS="$SCRATCH/answers"
}

# in_x SCRIPT: SCRIPT run by bash -euo pipefail on an X server of its own (1280 x 800), this
# file sourced.
in_x() {
  export QUILLO_TESTS MIVO_TESTS
  bash "$MIVO_TESTS/xrun.sh" -screen 0 1280x800x24 -- bash -c '
set -euo pipefail
source "$QUILLO_TESTS/quillo_window_lib.sh"
'"$1"
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }"; }
# within SECONDS START WHAT: WHAT took less than SECONDS since START.
within() {
  local t; t=$(elapsed "$2")
  echo "$3: $t s"
  awk -v t="$t" -v m="$1" "BEGIN { exit !(t < m) }" || { echo "$3 took more than $1 s"; exit 1; }
}
shot() { import -window root "$SHOTS/$1"; }
fail_shot() { import -window root "$SHOTS/fail.png" 2>/dev/null || true; }

# visible NAME: the first shown window whose name matches NAME (a regular expression), or "".
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
wait_visible() {
  local id="" i
  for i in $(seq 1 300); do id=$(visible "$1"); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; fail_shot; exit 1; }
  echo "$id"
}
wait_gone() {
  local i
  for i in $(seq 1 300); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  echo "the window \"$1\" stays" >&2; fail_shot; exit 1
}

# state KEY: the last value the program reported for KEY; wait_state KEY VALUE [TENTHS].
state() { grep "^$1=" "$SCRATCH/state" 2>/dev/null | tail -n 1 | cut -d= -f2- || true; }
wait_state() {
  local i
  for i in $(seq 1 "${3:-100}"); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "state $1 is \"$(state "$1")\", not \"$2\"" >&2; fail_shot; exit 1
}

# start [ARGS...]: the sketcher on ARGS, PID its process, once it has written its state.
start() {
  local i
  rm -f "$SCRATCH/state"
  "$QUILLO" "$@" >>"$SCRATCH/quillo.log" 2>&1 &
  PID=$!
  for i in $(seq 1 100); do [ -s "$SCRATCH/state" ] && break; sleep 0.1; done
}
# ended: the program ended by itself within 10 s.
ended() {
  local i
  for i in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || { wait "$PID" || true; return 0; }; sleep 0.1; done
  echo "the program did not end" >&2; exit 1
}
stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }

# menu LETTER [RIGHT] DOWN: a menu of the window $MAIN opened by its mnemonic (then RIGHT
# menus further right, which open with their first entry active), its entry reached with the
# arrow keys and taken with Return.
menu() {
  local right=0 down=$2 i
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

# at X Y: the screen position of a model point (micrometres), from the view state the program
# reports: centred pixels (x - origin) * scale rounded, y upwards, about the client area's centre.
at() {
  local scale origin client corner
  scale=$(state scale); origin=$(state origin); client=$(state client); corner=$(state view_screen)
  awk -v x="$1" -v y="$2" -v s="$scale" -v o="$origin" -v c="$client" -v k="$corner" "BEGIN {
    split(o, O, \" \"); split(c, C, \"x\"); split(k, K, \" \");
    px = x - O[1]; py = y - O[2]; px = px * s; py = py * s;
    rx = (px >= 0) ? int(px + 0.5) : -int(-px + 0.5); ry = (py >= 0) ? int(py + 0.5) : -int(-py + 0.5);
    printf \"%d %d\", K[1] + rx + int(C[1] / 2), K[2] + int(C[2] / 2) - ry }"
}
# The pointer moved onto the point and nudged (the view hears a move there), then a click.
click_at() {
  local p; p=$(at "$1" "$2")
  xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25
  xdotool click 1; sleep 0.4
}
double_at() {
  local p; p=$(at "$1" "$2")
  xdotool mousemove $p; sleep 0.25; xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.25
  xdotool click --repeat 2 --delay 80 1; sleep 0.5
}

# drag X0 Y0 X1 Y1 [SHOT]: the model point (X0, Y0) pressed, the pointer moved in ten steps to
# (X1, Y1) and released; SHOT the picture before the release.
drag() {
  local from to fx fy tx ty i
  from=$(at "$1" "$2"); to=$(at "$3" "$4")
  xdotool mousemove $from; sleep 0.3
  xdotool mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  read -r fx fy <<<"$from"; read -r tx ty <<<"$to"
  for i in $(seq 1 10); do
    xdotool mousemove $((fx + (tx - fx) * i / 10)) $((fy + (ty - fy) * i / 10)); sleep 0.08
  done
  sleep 0.3
  [ -z "${5:-}" ] || shot "$5"
  xdotool mouseup 1
  sleep 0.8
}
# pixel_mm: one pixel of the view in millimetres.
pixel_mm() { awk -v s="$(state scale)" "BEGIN { printf \"%.6f\", 1 / s / 1000 }"; }

# dimension_command: "&Géometrie" > "Dimensions && Textes" (its 11th entry) > "Création de cote".
dimension_command() {
  local i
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
# type_dimension X Y VALUE [SHOT]: the label of the dimension made on the side clicked at the
# model point (X, Y) (its text begins 20 pixels right of it) double-clicked, VALUE typed with
# Enter; SHOT the picture of the open edit box.
type_dimension() {
  local d; d=$(awk -v s="$(state scale)" "BEGIN { printf \"%.3f\", 20 / s }")
  double_at $(awk -v x="$1" -v d="$d" "BEGIN { print x + d }") "$2"
  wait_state entry_box 1
  [ -z "${4:-}" ] || shot "$4"
  xdotool type --delay 60 "$3"
  xdotool key Return
  wait_state entry_box 0
}

# Mivo's side of a hand-over. start_mivo [SHOT]: Mivo on $HOMEDIR/part.usi, MIVO_PID, its
# window WIN past the splash (ended with the shell); SHOT its picture then.
start_mivo() {
  "$INSTALL/bin/mivo" "$HOMEDIR/part.usi" >>"$SCRATCH/mivo.log" 2>&1 &
  MIVO_PID=$!
  trap "kill $MIVO_PID 2>/dev/null || true" EXIT
  WIN=$(wait_window "part.usi")
  close_splash "$WIN"
  sleep 2
  [ -z "${1:-}" ] || shot "$1"
}
# edit_with_quillo [SHOT]: the tree's popup on the profile's row, "Modifier avec Quillo" (its
# third entry), then sketcher_up; SHOT the picture of the popup.
edit_with_quillo() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  xdotool mousemove $((X + 80)) $((Y + 76)); sleep 0.2; xdotool click 1; sleep 0.4; xdotool click 3; sleep 0.8
  [ -z "${1:-}" ] || shot "$1"
  xdotool mousemove $((X + 125)) $((Y + 126)); sleep 0.3; xdotool click 1
  sketcher_up
}
# draw_with_quillo: "&Tournage" > "Création brut" (its last entry) > "Dessiner avec Quillo",
# then sketcher_up.
draw_with_quillo() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  xdotool key alt+t; sleep 0.5
  xdotool key Up; sleep 0.2
  xdotool key Right; sleep 0.4
  xdotool key Return
  sketcher_up
}
# sketcher_up: the sketcher's main window MAIN, Mivo's hidden meanwhile, the splash closed.
sketcher_up() {
  MAIN=$(wait_visible " - Quillo$")
  [ -z "$(visible "part.usi")" ] || { echo "Mivo stays shown while the sketcher runs"; exit 1; }
  wait_state splash 0
}
# segment_chain X Y...: the segment tool ("&Géometrie", its second entry), then a click at each
# model point.
segment_chain() {
  menu g 2
  wait_state mode 16386
  while [ $# -ge 2 ]; do click_at "$1" "$2"; shift 2; done
}
# back_in_mivo WHAT SECONDS [FILE...]: the sketcher gone and Mivo's window WIN shown again
# within SECONDS since START, none of the exchange FILEs left in bin/temp.
back_in_mivo() {
  local what=$1 limit=$2 f
  shift 2
  wait_gone " - Quillo$"
  WIN=$(wait_visible "part.usi")
  within "$limit" "$START" "$what: back in Mivo"
  for f in "$@"; do
    [ ! -e "$INSTALL/bin/temp/$f" ] || { echo "$f left after the return"; exit 1; }
  done
  sleep 1.5
}
# save_document NAME: Mivo's document saved as it stands ("&Enregistrer" by its key), copied to
# $SCRATCH/NAME.
save_document() {
  xdotool windowfocus "$WIN" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+s
  sleep 2
  cp "$HOMEDIR/part.usi" "$SCRATCH/$1"
}

# The documents written, checked in the test's own shell. segments FILE: the segments of an
# exchange.usi, one a line: XS YS XE YE (mm); profile_sides FILE: those of the first
# <profil_user> of a document Mivo saved.
segments() {
  sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p" "$1"
}
profile_sides() {
  awk '/^<profil_user>/ { n++ } n == 1 && /^SEG XS=/ { print } /^<\/profil_user>/ && n == 1 { exit }' "$1" |
    sed -n "s/^SEG XS=\([^ ]*\) YS=\([^ ]*\) ZS=[^ ]* XE=\([^ ]*\) YE=\([^ ]*\) ZE=.*/\1 \2 \3 \4/p"
}
# expect_sides FILE TOLERANCE SIDE...: the lines of FILE are the SIDEs (XS YS XE YE), in their
# order, each coordinate within TOLERANCE mm, and no more.
expect_sides() {
  local file=$1 tolerance=$2 i=1 want got
  shift 2
  for want in "$@"; do
    got=$(sed -n "${i}p" "$file")
    awk -v g="$got" -v w="$want" -v t="$tolerance" "BEGIN { split(g, G, \" \"); split(w, W, \" \");
      for (k = 1; k <= 4; k++) { d = G[k] - W[k]; if (d < 0) d = -d; if (d > t) exit 1 } }" ||
      { echo "side $i is \"$got\", not \"$want\""; cat "$file"; exit 1; }
    i=$((i + 1))
  done
  [ "$(wc -l <"$file")" = $# ] || { echo "not $# sides"; cat "$file"; exit 1; }
}
# records FILE: the document's segment and arc records counted ("SEGMENTS ARCS") as Mivo reads
# it (its text in $SCRATCH/check.txt); a document it does not read fails.
records() {
  QT_QPA_PLATFORM=offscreen "$DOCCHECK" merge "$SCRATCH/check.txt" "$1" >/dev/null 2>&1 ||
    { echo "$1 does not read back" >&2; exit 1; }
  printf "%s %s\n" "$(grep -ac "SEG DEFINITION" "$SCRATCH/check.txt" || true)" \
    "$(grep -ac "ARC DEFINITION" "$SCRATCH/check.txt" || true)"
}
# cyan PICTURE CROP: the pixels of pure cyan (the tool paths) in CROP of $SHOTS/PICTURE.png.
cyan() { pixel_count "$SHOTS/$1.png" "$2" "r==0&&g==1&&b==1"; }

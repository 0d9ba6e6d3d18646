# Shared by the tests that run the real program: a scratch installation (the program beside
# its conf folder, which makes that folder's parent the data folder), a scratch home, an X
# server, window waits and the preview block of a saved document.
. "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"

# make_installation LIBRARY: $SCRATCH, $INSTALL (bin/mivo, bin/conf), $HOMEDIR, $AUTOSAVE.
make_installation() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-test-XXXXXX")
  INSTALL="$SCRATCH/install"
  HOMEDIR="$SCRATCH/home"
  mkdir -p "$INSTALL/bin/conf" "$INSTALL/bin/data" "$HOMEDIR"
  cp "$MIVO" "$INSTALL/bin/mivo"
  cp "$REPO/usinages/app/conf/machines.mch" "$INSTALL/bin/conf/"
  printf '<Layers_Definitions>\n <VERSION = "1.0" />\n</Layers_Definitions>\n' >"$INSTALL/bin/conf/layers.ini"
  printf '<Mivo_Configuration_file V="1.0">\n<graphic_library="%s"/>\n</Mivo_Configuration_file>\n' "$1" \
    >"$INSTALL/bin/conf/Mivo.cfg"
  export HOME="$HOMEDIR" XDG_CONFIG_HOME="$HOMEDIR/.config" XDG_DATA_HOME="$HOMEDIR/.local/share"
  export XDG_RUNTIME_DIR="$SCRATCH/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset LOCALAPPDATA QT_QPA_PLATFORM
  AUTOSAVE="$XDG_DATA_HOME/Autosave_Mivo"
  export SCRATCH INSTALL HOMEDIR AUTOSAVE
  trap 'rm -rf "$SCRATCH"' EXIT
}

# document_installation DOCUMENT: make_installation opengl, then $DOC, the scratch home's copy of
# testdata/documents/DOCUMENT, and $IMAGES_DIR for the pictures: the scratch folder, or the
# repository's docs/images when MIVO_DOC_IMAGES=1; both exported with $HERE.
document_installation() {
  make_installation opengl
  IMAGES_DIR="$SCRATCH"
  [ "${MIVO_DOC_IMAGES:-}" = 1 ] && IMAGES_DIR="$REPO/docs/images"
  DOC="$HOMEDIR/$1"
  cp "$REPO/testdata/documents/$1" "$DOC"
  export DOC IMAGES_DIR HERE
}

# run_in_x COMMAND...: on an X server of its own.
run_in_x() {
  "$(dirname "${BASH_SOURCE[0]}")/xrun.sh" -screen 0 1280x800x24 -- "$@"
}

# wait_window TITLE [ROUNDS]: the id of the first window whose name holds TITLE, looked for
# ROUNDS times (300) 0.2 s apart, each pause as long as the programs under test work (settle.sh);
# it fails at once when the program $PID (if set) has ended.
wait_window() {
  local id="" i
  for i in $(seq 1 "${2:-300}"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    if [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null; then
      echo "no window \"$1\": the program has ended" >&2
      [ -f "${SCRATCH:-}/mivo.log" ] && tail -n 20 "$SCRATCH/mivo.log" >&2
      exit 1
    fi
    sleep 0.2
  done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
  echo "$id"
}

# close_splash WINDOW: a key given to the main window closes the start-up splash at once
# ("Mivo V11"; without input it closes after seven seconds).
close_splash() {
  local i
  for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Mivo V11$" >/dev/null 2>&1 || return 0
    xdotool key --window "$1" shift 2>/dev/null || true
    sleep 0.2
  done
  echo "the splash stays" >&2
  return 1
}

# strip_preview FILE: the file without its preview block.
strip_preview() {
  perl -0777 -pe 's/<PREVIEW_DATA version="1\.0">\n.*?\n<\/PREVIEW_DATA>\n//s' "$1"
}

# extract_preview FILE OUT: the PNG of the preview block (8-byte little-endian length first).
extract_preview() {
  perl -0777 -ne 'if (/<PREVIEW_DATA version="1\.0">\n(.{8})/s) { my ($lo, $hi) = unpack("VV", $1);
    my $start = $+[1]; print substr($_, $start, $lo); }' "$1" >"$2"
}

# start_document TITLE: the installation's program on $DOC (log in $SCRATCH/mivo.log), its
# window (a name holding TITLE) past the splash: PID, WIN and its corner WX, WY.
start_document() {
  "$INSTALL/bin/mivo" "$DOC" >>"$SCRATCH/mivo.log" 2>&1 &
  PID=$!
  WIN=$(wait_window "$1")
  close_splash "$WIN"
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WX=$X; WY=$Y
}

# quit_by_menu: Fichier > Quitter; the program ends by itself (the caller's fail otherwise).
quit_by_menu() {
  xdotool mousemove $((WX + 20)) $((WY + 8)) click 1; sleep 0.7; xdotool key q
  for i in $(seq 1 50); do kill -0 $PID 2>/dev/null || break; sleep 0.2; done
  kill -0 $PID 2>/dev/null && fail "the program did not end"
  wait $PID || true
}

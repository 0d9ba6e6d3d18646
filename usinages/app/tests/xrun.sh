#!/usr/bin/env bash
# xrun.sh [Xvfb arguments...] -- COMMAND [ARGS...]
# COMMAND on an X server of its own: Xvfb picks the first free display itself (-displayfd), so
# runs started at the same moment never share or lose a display as `xvfb-run -a` can. The
# server ends with the command; the command's exit status is returned. Every bash on the
# server loads settle.sh: its `sleep` waits, beyond its time, until the programs under test
# (the processes below this one) have settled.
set -uo pipefail
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "xrun.sh: no command" >&2; exit 2; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/xrun-XXXXXX")
server=""
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$dir"' EXIT
# A server whose display takes no connection (seen on a machine running many servers at once:
# the program then ends with "could not connect to display") is replaced by another.
for attempt in 1 2 3 4 5; do
  rm -f "$dir/display"
  Xvfb -displayfd 9 -nolisten tcp -noreset "${args[@]}" 9>"$dir/display" 2>"$dir/xvfb.log" &
  server=$!
  for _ in $(seq 1 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || { echo "xrun.sh: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 2; }
    sleep 0.05
  done
  [ -s "$dir/display" ] || { echo "xrun.sh: Xvfb gave no display number" >&2; exit 2; }
  export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  xdpyinfo >/dev/null 2>&1 && break
  echo "xrun.sh: display $DISPLAY takes no connection; another server" >&2
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
  server=""
done
[ -n "$server" ] || { echo "xrun.sh: no X server took a connection" >&2; exit 2; }
unset XAUTHORITY
# Mesa's software renderer (the programs' OpenGL on Xvfb and OSMesa) on two threads, not one a
# processor of the machine: the same pictures, without a dozen threads woken for every draw.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export MIVO_TEST_ROOT=$$ BASH_ENV MIVO_SETTLE_CACHE="$dir/settle.cache"
BASH_ENV="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/settle.sh"
"$@"

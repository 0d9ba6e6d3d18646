# Waits of the window tests bounded by what they wait for: the programs under test.
# xrun.sh loads this file into every bash that runs on its X server (BASH_ENV), with
# MIVO_TEST_ROOT set to its own process: the programs under test are the processes below it
# (the X server, the programs, their children) but for the tests' own tools (shells, xdotool,
# sleep, import...).
#
# In those shells `sleep N` waits N seconds, then until the programs under test have settled
# (settle): a pause after a key, a click or a program start lasts as long as the program takes
# to handle it, on a loaded machine too, and a polling loop's count of rounds bounds the rounds
# the program was idle, not a time. MIVO_SETTLE=0 keeps the plain sleep (a test that must act
# while the program works).

# The tests' own tools: never the programs waited for.
MIVO_SETTLE_TOOLS=" bash sh dash sleep xdotool awk mawk gawk cat grep sed timeout import convert compare identify
 xwininfo xprop xset seq head tail tr cut date wc sort ls cp mv rm cmp diff env find stat mktemp tee xargs
 dirname basename readlink realpath chmod mkdir touch printf expr kill ps pgrep xrun.sh setpriv iconv "

# settle_processes: the processes under test, one pid a line.
settle_processes() {
  local root=${MIVO_TEST_ROOT:-$$}
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$root" -v tools="$MIVO_SETTLE_TOOLS" '
    {
      open = index($0, "(")
      close_at = 0
      s = $0
      while ((j = index(s, ")")) > 0) { close_at += j; s = substr(s, j + 1) }
      if (open == 0 || close_at == 0) next
      pid = substr($0, 1, open - 2) + 0
      name[pid] = substr($0, open + 1, close_at - open - 1)
      split(substr($0, close_at + 2), f, " ")
      parent[pid] = f[2] + 0
    }
    END {
      for (p in parent) {
        q = p + 0
        for (depth = 0; depth < 64 && q > 1 && q != root; depth++)
          q = parent[q]
        if (q == root && p + 0 != root && index(tools, " " name[p] " ") == 0)
          print p
      }
    }'
}

# settle_ticks PID...: the processor time of the processes so far, in clock ticks.
settle_ticks() {
  local p files=()
  for p in "$@"; do files+=("/proc/$p/stat"); done
  [ ${#files[@]} -gt 0 ] || { echo 0; return 0; }
  cat "${files[@]}" 2>/dev/null | awk '
    {
      s = $0; close_at = 0
      while ((j = index(s, ")")) > 0) { close_at += j; s = substr(s, j + 1) }
      split(substr($0, close_at + 2), f, " ")
      t += f[12] + f[13]
    }
    END { printf "%d\n", t }'
}

# settle [MAX]: returns once the programs under test have used less than a tenth of a core in
# each of two windows of 0.1 s running; after MAX seconds (MIVO_SETTLE_MAX, 30) of work it
# returns anyway (a program that never idles: the test's own wait decides). Always succeeds.
settle() {
  [ "${MIVO_SETTLE:-1}" != 0 ] || return 0
  local max=${1:-${MIVO_SETTLE_MAX:-30}} start now quiet=0 t0 t1 pids
  start=$(date +%s%N)
  pids=$(settle_processes)
  t0=$(settle_ticks $pids)
  while :; do
    command sleep 0.1
    pids=$(settle_processes)
    t1=$(settle_ticks $pids)
    # 0.1 s at a tenth of a core: a tick of 10 ms; a process that came or went counts busy.
    if [ $((t1 - t0)) -le 1 ] && [ "$t1" -ge "$t0" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 2 ] && return 0
    else
      quiet=0
    fi
    t0=$t1
    now=$(date +%s%N)
    [ $(((now - start) / 1000000000)) -lt "$max" ] || return 0
  done
}

if [ -n "${MIVO_TEST_ROOT:-}" ]; then
  sleep() {
    command sleep "$@" || return $?
    settle
  }
fi

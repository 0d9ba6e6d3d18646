# Waits of the window tests bounded by what they wait for: the programs under test.
# xrun.sh loads this file into every bash that runs on its X server (BASH_ENV), with
# MIVO_TEST_ROOT set to its own process: the programs under test are the processes below it
# (the X server, the programs, their children) but for the tests' own tools (shells, xdotool,
# sleep, import...).
#
# In those shells `sleep N` waits N seconds, then until the programs under test have settled
# (settle): a pause after a key, a click or a program start lasts as long as the program takes
# to handle it, on a loaded machine too, and a polling loop's count of rounds bounds the rounds
# the program was idle, not a time. MIVO_SETTLE=0 keeps the plain sleep, for a test that
# watches the program while it works (a play running, a start timed).

# The tests' own tools: never the programs waited for.
MIVO_SETTLE_TOOLS=" bash sh dash sleep xdotool awk mawk gawk cat grep sed timeout import convert compare identify
 xwininfo xprop xset seq head tail tr cut date wc sort ls cp mv rm cmp diff env find stat mktemp tee xargs
 dirname basename readlink realpath chmod mkdir touch printf expr kill ps pgrep xrun.sh setpriv iconv "

# settle_ticks: the processor time the programs under test have used so far, in clock ticks
# (a process that ended takes its share with it), and how many of them are running or waiting
# for the disk now.
settle_ticks() {
  local -
  set +e +o pipefail
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="${MIVO_TEST_ROOT:-$$}" -v tools="$MIVO_SETTLE_TOOLS" '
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
      ticks[pid] = f[12] + f[13]
      busy[pid] = f[1] == "R" || f[1] == "D"
    }
    END {
      for (p in parent) {
        q = p + 0
        for (depth = 0; depth < 64 && q > 1 && q != root; depth++)
          q = parent[q]
        if (q == root && p + 0 != root && index(tools, " " name[p] " ") == 0) {
          t += ticks[p]
          r += busy[p]
        }
      }
      printf "%d %d\n", t, r
    }'
}

# settle [MAX]: returns once the programs under test have used no processor time and none of
# them was running at the end of each of two windows of 50 ms in a row; after MAX seconds
# (MIVO_SETTLE_MAX, 30) of work it returns anyway (a program that never idles: the test's own
# wait decides). Always succeeds.
settle() {
  [ "${MIVO_SETTLE:-1}" != 0 ] || return 0
  # The options of the calling test (errexit, pipefail) stay out of the wait.
  local -
  set +e +o pipefail
  local max=${1:-${MIVO_SETTLE_MAX:-30}} quiet=0 t0 t1 running end
  end=$(($(date +%s) + max))
  read -r t0 running < <(settle_ticks)
  while :; do
    command sleep 0.05
    read -r t1 running < <(settle_ticks)
    # A process that came or went counts as work.
    if [ "$t1" = "$t0" ] && [ "$running" = 0 ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 2 ] && return 0
    else
      quiet=0
    fi
    t0=$t1
    [ "$(date +%s)" -lt "$end" ] || return 0
  done
}

if [ -n "${MIVO_TEST_ROOT:-}" ]; then
  sleep() {
    command sleep "$@" || return $?
    settle
  }
fi

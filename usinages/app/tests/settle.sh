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

# settle [MAX]: returns once the programs under test have used no processor time and none of
# them was running at the end of each of two windows of 50 ms in a row; after MAX seconds
# (MIVO_SETTLE_MAX, 30) of work it returns anyway (a program that never idles: the test's own
# wait decides). Always succeeds. The wait is one process (settle.pl): a test's every pause
# pays one start of it, and each of its looks at /proc reads the state of the test's own
# processes only.
MIVO_SETTLE_PL="${BASH_SOURCE[0]%/*}/settle.pl"
export MIVO_SETTLE_TOOLS

settle() {
  [ "${MIVO_SETTLE:-1}" != 0 ] || return 0
  perl "$MIVO_SETTLE_PL" 0 "${1:-${MIVO_SETTLE_MAX:-30}}" || true
}

if [ -n "${MIVO_TEST_ROOT:-}" ]; then
  # A pause of plain seconds and the settling after it in the one process.
  sleep() {
    if [ $# = 1 ] && [ "${MIVO_SETTLE:-1}" != 0 ] && [[ $1 =~ ^[0-9]*\.?[0-9]+$ ]]; then
      perl "$MIVO_SETTLE_PL" "$1" "${MIVO_SETTLE_MAX:-30}" || true
      return 0
    fi
    command sleep "$@" || return $?
    settle
  }
  # Screenshots compressed at zlib's fastest level: the same pixels at two thirds of the
  # processor time (the pictures kept for the documentation, MIVO_DOC_IMAGES=1, as before).
  import() {
    if [ "${MIVO_DOC_IMAGES:-}" = 1 ]; then command import "$@"; else command import -quality 10 "$@"; fi
  }
fi

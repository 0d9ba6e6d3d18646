#!/bin/sh
# One shard of a GoogleTest program: the tests whose place in the program's list, counted from
# 0, leaves INDEX when divided by COUNT, chosen by --gtest_filter (a test that runs the program
# again on a filter of its own keeps its whole choice). Tests, not suites: the long tests of a
# suite spread over the shards.
#   gtest_shard.sh PROGRAM INDEX COUNT [WRAPPER...]
program=$1
index=$2
count=$3
shift 3
filter=$("$program" --gtest_list_tests | awk -v i="$index" -v n="$count" '
  /^[^ ]/ { suite = $1; next }
  /^  / { if (k++ % n == i) f = f (f == "" ? "" : ":") suite $1 }
  END { print f }')
[ -n "$filter" ] || { echo "gtest_shard.sh: no test in shard $index of $count"; exit 0; }
exec "$@" "$program" --gtest_filter="$filter"

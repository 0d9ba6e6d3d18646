#!/bin/sh
# One shard of a GoogleTest program: the test suites whose place in the program's list, counted
# from 0, leaves INDEX when divided by COUNT, chosen by --gtest_filter (a test that runs the
# program again on a filter of its own keeps its whole choice).
#   gtest_shard.sh PROGRAM INDEX COUNT [WRAPPER...]
program=$1
index=$2
count=$3
shift 3
filter=$("$program" --gtest_list_tests | awk -v i="$index" -v n="$count" '
  /^[^ ]/ { sub(/\..*$/, ""); if (k++ % n == i) f = f (f == "" ? "" : ":") $0 ".*" }
  END { print f }')
[ -n "$filter" ] || { echo "gtest_shard.sh: no test suite in shard $index of $count"; exit 0; }
exec "$@" "$program" --gtest_filter="$filter"

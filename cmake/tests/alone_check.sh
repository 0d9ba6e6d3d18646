#!/bin/sh
# The sources-alone check (mivo_check_alone, cmake/syntax_only.sh) on a small project whose
# library compiles in one batch: for each case the batch builds, and the check fails exactly
# when the case's second source needs what only the first one brings (a project header, a
# standard header outside the precompiled ones, a using-directive, a helper of the first file).
# A source that takes a precompiled standard header without including it passes, as it does in
# the real build; the check compiles with the library's precompiled header (and with one that a
# second library reuses).
#   alone_check.sh SOURCE_DIR WORK_DIR
set -u
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/p"
cat >"$work/p/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(alone_fixture CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
set(MIVO_CHECK_ALONE ON)
set(MIVO_PCH ON)
set(MIVO_STD_PCH <string> <vector>)
include($src/cmake/MivoTests.cmake)
foreach(_l first second)
  add_library(\${_l} STATIC \${_l}/a.cpp \${_l}/b.cpp)
  set_target_properties(\${_l} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endforeach()
target_precompile_headers(first PRIVATE \${MIVO_STD_PCH})
target_precompile_headers(second REUSE_FROM first)
mivo_check_alone(first)
mivo_check_alone(second)
EOF
# The second source of each case: what it needs, and whether it compiles alone.
cases='project_header fails
std_header_outside_pch fails
using_directive fails
helper_of_first_file fails
std_header_in_pch compiles
own_includes compiles'
body() {
  case $1 in
    project_header) echo 'int b() { return Thing{}.n; }' ;;
    std_header_outside_pch) echo 'std::optional<int> b() { return 1; }' ;;
    using_directive) echo 'string b() { return "b"; }' ;;
    helper_of_first_file) echo 'int b() { return helper(); }' ;;
    std_header_in_pch) echo 'std::vector<int> b() { return {1}; }' ;;
    own_includes) printf '%s\n' '#include "../thing.h"' '#include <optional>' \
                    'std::optional<int> b() { return Thing{}.n; }' ;;
  esac
}
cat >"$work/p/thing.h" <<'EOF'
#pragma once
struct Thing { int n = 3; };
EOF
status=0
while read -r name expect; do
  for lib in first second; do
    mkdir -p "$work/p/$lib"
    cat >"$work/p/$lib/a.cpp" <<'EOF'
#include "../thing.h"
#include <optional>
#include <string>
using namespace std;
static int helper() { return 2; }
int a() { return helper() + Thing{}.n + static_cast<int>(optional<string>("a")->size()); }
EOF
    body "$name" >"$work/p/$lib/b.cpp"
  done
  b="$work/b-$name"
  if ! cmake -S "$work/p" -B "$b" -G Ninja >"$b.log" 2>&1; then
    echo "$name: the fixture does not configure"; tail -n 20 "$b.log"; status=1; continue
  fi
  if ! cmake --build "$b" --target first second >>"$b.log" 2>&1; then
    echo "$name: the batch itself does not build"; tail -n 20 "$b.log"; status=1; continue
  fi
  for lib in first second; do
    # The check compiles b.cpp alone, with the precompiled header of the real build.
    if ! grep -A8 "^build CMakeFiles/${lib}_alone.dir/$lib/b.cpp.o:" "$b/build.ninja" \
         | grep -q "cmake_pch.hxx"; then
      echo "$name: no check of $lib/b.cpp with the precompiled header"; status=1
    fi
    if cmake --build "$b" --target "${lib}_alone" >"$b-$lib-alone.log" 2>&1; then
      got=compiles
    else
      got=fails
      if ! grep -q "$lib/b.cpp" "$b-$lib-alone.log"; then
        echo "$name: the check of $lib failed without naming $lib/b.cpp"; tail -n 20 "$b-$lib-alone.log"; status=1
      fi
    fi
    if [ "$got" != "$expect" ]; then
      echo "$name: $lib/b.cpp alone $got, expected: $expect"; tail -n 20 "$b-$lib-alone.log"; status=1
    else
      echo "$name: $lib/b.cpp alone $got, as expected"
    fi
  done
done <<EOF
$cases
EOF
[ "$status" = 0 ] && rm -rf "$work"
exit "$status"

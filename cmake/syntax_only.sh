#!/bin/sh
# The compiler launcher of the sources-alone checks: the compile command given, for the
# syntax only (no code is made); the object it names is left empty, so that the build
# checks a source again only when it or a header it includes changes.
#   syntax_only.sh COMPILER ARGS...
out=
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : >"$out"

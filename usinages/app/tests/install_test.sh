#!/usr/bin/env bash
# The installation: `cmake --install` of the build into a scratch prefix, its layout (the
# program folder lib/mivo with the programs, plug-ins, fonts and languages, the links in bin,
# the data folder share/Mivo, the desktop's entries, types, thumbnailer and icons, checked by
# the desktop's own tools), then the run command's check of the installed Mivo, started by its
# link in bin with a fresh home: it must work in the user's copy of the data folder and leave
# the installation as it was.
#   install_test.sh BUILD_DIR REPO
set -euo pipefail
BUILD=$1
REPO=$2
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mivo-install-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
PREFIX=$SCRATCH/prefix
PROG=$PREFIX/lib/mivo
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1 || { cat "$SCRATCH/install.log"; fail "cmake --install failed"; }

# The program folder: the programs and plug-ins, runnable from there (no library of the build
# tree named in them), and nothing of the build's own (tests, benchmarks, tools).
for p in mivo quillo telvo helpnav updater updater_pac Img2Vec mivo-thumbnailer; do
  [ -x "$PROG/$p" ] || fail "no program $p"
done
[ -f "$PROG/libfleetbank.so" ] || fail "no libfleetbank.so"
for p in Druvane Grisolde Nexolin Ostravel Pemberon Taumbrel; do [ -f "$PROG/pps/$p.so" ] || fail "no pps/$p.so"; done
for p in cercle ellipse slotshape; do [ -f "$PROG/formes/$p.so" ] || fail "no formes/$p.so"; done
ls "$PROG"/FontSyst/*.fnc >/dev/null 2>&1 || fail "no stroke fonts"
ls "$PROG"/lng/*.xml >/dev/null 2>&1 || fail "no updater languages"
for f in "$PROG"/* "$PROG"/pps/* "$PROG"/formes/*; do
  case "$(basename "$f")" in
    *_bench | *_tests | hershey2fnc | mivo-desktop-files | mivo_doccheck | updater_silent_road) fail "$f is the build's own" ;;
  esac
  file -b "$f" | grep -q '^ELF' || continue
  ! readelf -d "$f" | grep -E 'RPATH|RUNPATH' | grep -qF "$BUILD" || fail "$f names the build tree"
  ! ldd "$f" 2>/dev/null | grep -q "not found" || fail "$f misses a library: $(ldd "$f" | grep 'not found')"
done
for p in mivo quillo telvo helpnav; do
  [ "$(readlink -f "$PREFIX/bin/$p")" = "$(readlink -f "$PROG/$p")" ] || fail "bin/$p does not lead to the program"
done

# The data folder as it ships.
DATA=$PREFIX/share/Mivo
for f in conf/Mivo.cfg conf/machines.mch conf/mivo.lin conf/layers.ini conf/materials.txt; do
  [ -f "$DATA/$f" ] || fail "no share/Mivo/$f"
done
ls "$DATA"/conf/*.tls "$DATA"/pp_config/*.dpp >/dev/null 2>&1 || fail "no tool files or post-processor configurations"
[ -d "$DATA/data" ] && [ -d "$DATA/NC_Programs" ] || fail "no data or NC_Programs folder"

# The desktop: valid entries naming the installed programs and icons that exist, one type for
# each kind of document, the thumbnailer entry on the installed thumbnailer.
SHARE=$PREFIX/share
for e in mivo quillo telvo; do
  desktop-file-validate "$SHARE/applications/$e.desktop" || fail "$e.desktop is not valid"
  icon=$(sed -n 's/^Icon=//p' "$SHARE/applications/$e.desktop")
  [ -f "$SHARE/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$e.desktop names the icon \"$icon\" that is not installed"
  xmllint --noout "$SHARE/icons/hicolor/scalable/apps/$icon.svg" || fail "$icon.svg is no SVG"
done
grep -qx "Exec=\"$PREFIX/bin/mivo\" %f" "$SHARE/applications/mivo.desktop" || fail "mivo.desktop: $(grep ^Exec= "$SHARE/applications/mivo.desktop")"
grep -q "^Exec=\"$PREFIX/bin/quillo\" %f" "$SHARE/applications/quillo.desktop" || fail "quillo.desktop does not start the installed sketcher"
thumbnailer=$(sed -n 's/^TryExec="\(.*\)"$/\1/p' "$SHARE/thumbnailers/mivo.thumbnailer")
[ "$thumbnailer" = "$PROG/mivo-thumbnailer" ] || fail "the thumbnailer entry names \"$thumbnailer\""
mkdir -p "$SCRATCH/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$SHARE"/mime/packages/*.xml "$SCRATCH/mime/packages/"
update-mime-database "$SCRATCH/mime" || fail "the MIME packages do not build a database"
for g in "usi:application/x-mivo-document" "qilo:application/x-quillo-sketch"; do
  types=$(awk -F: -v glob="*.${g%%:*}" 'tolower($3) == glob { print $2 }' "$SCRATCH/mime/globs2" | sort -u)
  [ "$types" = "${g#*:}" ] || fail "*.${g%%:*} is of the types \"$types\", not ${g#*:}"
done
for t in application/x-mivo-document application/x-quillo-sketch; do
  grep -q "^$t" "$SCRATCH/mime/types" || fail "no type $t"
  grep -q "$t;" "$SHARE/thumbnailers/mivo.thumbnailer" || fail "the thumbnailer does not take $t"
done
[ -f "$SHARE/icons/hicolor/scalable/mimetypes/application-x-mivo-document.svg" ] || fail "no document icon"

# The installed Mivo, by its link, with a fresh home: the run command's check; then the user's
# copy of the data folder holds what ships and the program's own folders, the installation
# is unchanged.
listing() { (cd "$PREFIX" && find . -printf '%p %s %T@\n' | LC_ALL=C sort); }
listing >"$SCRATCH/before.txt"
"$REPO/scripts/run-check" "$PREFIX/bin/mivo" "$SCRATCH/run-check" "$SCRATCH/home" ||
  { cat "$SCRATCH/run-check/mivo.log" 2>/dev/null || true; fail "the installed Mivo failed its check"; }
listing >"$SCRATCH/after.txt"
diff "$SCRATCH/before.txt" "$SCRATCH/after.txt" || fail "the run changed the installation"
USER_DATA=$SCRATCH/home/.local/share/Mivo
for f in conf/Mivo.cfg conf/machines.mch pp_config data temp; do
  [ -e "$USER_DATA/$f" ] || fail "the user's data folder has no $f"
done
cmp "$DATA/conf/machines.mch" "$USER_DATA/conf/machines.mch" || fail "the user's machine database is not the shipped one"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The operations' menus of the real program on a part of four operations (two rectangular
# contours, two drillings), walked by the mouse: F1 in "Orientation de vue" starts the help
# browser on its topic; with a drilling selected in the tree, the view's menu on the outer
# contour edits, duplicates and suspends that contour, not the drilling; over an empty place
# the view offers no menu; a machining copied from the main menu is pasted onto a contour and
# "Coller" is greyed on the geometry pool; on "Triée" the tree's "Trier" entries reorder the
# machining order, on "/Type" the sub-menu is greyed. Saved documents are read back.
#   mivo_context_commands_test.sh MIVO REPO
# Pictures into the repository's docs/images when MIVO_DOC_IMAGES=1.
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

document_installation pp_shop.usi
# The help browser beside the program: a stand-in that writes down its arguments.
cat >"$INSTALL/bin/helpnav" <<'EOF'
#!/bin/sh
: > "$0.args.tmp"
for a in "$@"; do printf '%s\n' "$a" >> "$0.args.tmp"; done
mv "$0.args.tmp" "$0.args"
EOF
chmod 755 "$INSTALL/bin/helpnav"

run_in_x bash -c '
set -euo pipefail
source "$HERE/mivo_test_lib.sh"
fail() { echo "FAIL: $*" >&2; import -window root "$SCRATCH/failed.png" 2>/dev/null || true; [ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"; exit 1; }
wait_shown() {   # wait_shown TITLE: a visible window of that name within 10 s
  for i in $(seq 1 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}
wait_hidden() {
  for i in $(seq 1 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.2; done
  return 1
}
at() { xdotool mousemove $((WX + $1)) $((WY + $2)); sleep 0.3; }
left() { at "$1" "$2"; xdotool click 1; sleep 0.8; }
right() { at "$1" "$2"; xdotool click 3; sleep 0.9; }
shot() { import -window root "$SCRATCH/$1.png"; }
# crop SHOT REGION OUT: a part of a screenshot, the region given from the window corner.
crop() {
  local w=${2%%x*} rest=${2#*x}; local h=${rest%%+*} xy=${rest#*+}
  convert "$SCRATCH/$1.png" -crop "${w}x$h+$((WX + ${xy%%+*}))+$((WY + ${xy#*+}))" +repage "$SCRATCH/$3.png"
}
differ() { compare -metric AE "$SCRATCH/$1.png" "$SCRATCH/$2.png" null: 2>&1 | cut -d" " -f1 || true; }
white() { convert "$SCRATCH/$1.png" -fill black +opaque white -colorspace Gray -format "%[fx:mean]" info:; }
# Fichier > Enregistrer, and the file written.
save() {
  local before; before=$(stat -c %Y.%s "$DOC")
  xdotool key Escape; sleep 0.3
  left 20 8; xdotool key e; sleep 0.3; xdotool key Return
  for i in $(seq 1 25); do [ "$(stat -c %Y.%s "$DOC")" != "$before" ] && break; sleep 0.2; done
  sleep 0.5
  xdotool getwindowname "$WIN" | grep -q "^pp_shop.usi - " || fail "Enregistrer left the title at \"$(xdotool getwindowname "$WIN")\""
}
count() { grep -a -c -- "$1" "$DOC" || true; }
# states: "kind:size:state" of each shape of the saved document, in its order.
states() {
  awk "/^<(rectangular|drill)_shape>\$/ { n++; kind[n] = \$0 } /<SIZE X=/ { size[n] = \$2 }
       /^ <STATE = / { if (!(n in st)) st[n] = \$3 }
       END { for (i = 1; i <= n; i++) if (i % 2) printf \"%s:%s:%s \", kind[i], size[i], st[i]; print \"\" }" "$DOC"
}
start_document "pp_shop.usi"
HELP="$INSTALL/bin/helpnav.args"

# ---- the view'\''s menu acts on the operation under the cursor ----------------------------------
# Tree rows on "/Type": Constructions 59, outer contour 76, inner contour 93, drillings 110, 127.
# The outer contour'\''s left side in the view is at (385, 400).
CX=385; CY=400
left 140 127
shot tree_b
crop tree_b 200x12+45+121 row_b
awk -v w="$(white row_b)" "BEGIN { exit !(w < 0.5) }" || fail "the second drilling is not selected in the tree"
right $CX $CY
shot view_menu
crop view_menu 560x600+0+45 view_menu_cut
cp "$SCRATCH/view_menu_cut.png" "$IMAGES_DIR/mivo_view_menu_on_contour.png"
left $((CX + 45)) $((CY + 10))
wait_shown "^DEFINITION DE POCHES\$" || { xdotool search --onlyvisible --name "^Percages\$" >/dev/null && fail "Edition edited the tree'\''s drilling"; fail "Edition opened no contour dialog"; }
xdotool key Escape
wait_hidden "^DEFINITION DE POCHES\$" || fail "the contour dialog stays"
# The tree'\''s own menu on its selection: the drilling.
right 140 127
left 185 137
wait_shown "^Percages\$" || fail "the tree'\''s Edition opened no drilling dialog"
xdotool key Escape
wait_hidden "^Percages\$" || fail "the drilling dialog stays"
echo "Edition: the view'\''s on the contour, the tree'\''s on the drilling"
save
[ "$(count "<machining_definition>")" = 4 ] || fail "not four machinings at first"

left 140 127
right $CX $CY
left $((CX + 45)) $((CY + 110))
# The contour under the cursor, a shape: the dialog of copies as from the tree, one copy in place.
wait_shown "^Transformations\$" || fail "Dupliquer on the contour opened no Transformations dialog"
xdotool key Return
wait_hidden "^Transformations\$" || fail "the Transformations dialog stays"
save
echo "after Dupliquer: $(states)"
[ "$(count "SIZE X=\"40.000000\"")" = 2 ] || fail "Dupliquer did not copy the outer contour"
[ "$(count "SIZE X=\"24.000000\"")" = 1 ] && [ "$(count "<drill_shape>")" = 4 ] || fail "Dupliquer copied another operation"
[ "$(count "<machining_definition>")" = 5 ] || fail "the copy has not its machining"

left 140 127
right $CX $CY
left $((CX + 45)) $((CY + 130))
save
S=$(states); echo "after Supprimer: $S"
echo "$S" | grep -Eq "rectangular_shape>:X=\"40.000000\":[1-9]" || fail "Supprimer did not suspend an outer contour"
echo "$S" | grep -Eq "drill_shape>:[^ ]*:[1-9]|X=\"24.000000\":[1-9]" && fail "Supprimer suspended another operation"

# ---- no menu over an empty place ----------------------------------------------------------------
shot empty_before
right 940 70
shot empty_after
crop empty_before 260x380+720+60 e1; crop empty_after 260x380+720+60 e2
[ "$(differ e1 e2)" = 0 ] || fail "a menu opened over an empty place"
xdotool key Escape; sleep 0.3

# ---- Copier from the main menu, Coller from the tree ---------------------------------------------
# The outer contour opened: its machining at 93, the inner contour at 110.
left 11 76
left 140 93
left 73 8; left 100 70
shot pool_before
right 100 59
shot pool_menu
crop pool_before 150x240+105+70 m0; crop pool_menu 150x240+105+70 m1
[ "$(differ m0 m1)" -gt 5000 ] || fail "no menu on the geometry pool"
left 140 149
crop pool_menu 300x300+0+50 p1
xdotool key Escape; sleep 0.5
save
[ "$(count "<machining_definition>")" = 5 ] || fail "Coller acted on the geometry pool"
right 140 110
shot contour_menu
left 180 200
save
[ "$(count "<machining_definition>")" = 6 ] || fail "Coller on the inner contour added no machining"
echo "Coller: greyed on the pool, pasted onto the contour"

# ---- Trier ----------------------------------------------------------------------------------------
left 136 634
# "Vue /Outils": one row per run of one tool in the machining order.
right 140 59; left 190 291
shot by_tools
crop by_tools 240x16+30+85 row3
awk -v w="$(white row3)" "BEGIN { exit !(w < 0.97) }" || fail "the tools of the order do not alternate before the sort"
right 140 59; at 190 333; at 330 333; at 350 353
shot sort_menu
crop sort_menu 460x345+0+45 sort_menu_cut
cp "$SCRATCH/sort_menu_cut.png" "$IMAGES_DIR/mivo_tree_sort_menu.png"
xdotool click 1; sleep 1
shot by_tools_sorted
crop by_tools_sorted 240x16+30+85 row3s
awk -v w="$(white row3s)" "BEGIN { exit !(w > 0.99) }" || fail "par Outil did not bring each tool'\''s machinings together"
right 140 59; at 190 333; at 330 333; at 350 333; xdotool click 1; sleep 1
shot by_tools_shapes
crop by_tools_shapes 240x16+30+85 row3f
awk -v w="$(white row3f)" "BEGIN { exit !(w < 0.97) }" || fail "par Forme did not put back the shapes'\'' order"
echo "Trier: par Outil groups the tools, par Forme restores the shapes'\'' order"
# Escape in the tree leaves the side panel and its tree shown.
xdotool key Escape; sleep 0.8
shot after_escape
crop after_escape 240x16+30+51 row1e
awk -v w="$(white row1e)" "BEGIN { exit !(w < 0.97) }" || fail "Escape in the tree hid the side panel"
# On "/Type" the sub-menu does not open.
left 45 634
shot type_before
right 140 76
shot type_menu
crop type_before 150x280+145+90 m0; crop type_menu 150x280+145+90 m1
[ "$(differ m0 m1)" -gt 5000 ] || fail "no menu on /Type"
at 190 370; sleep 0.6
shot type_menu_hover
crop type_menu 200x120+300+360 t1; crop type_menu_hover 200x120+300+360 t2
[ "$(differ t1 t2)" = 0 ] || fail "the Trier sub-menu opens on /Type"
xdotool key Escape; sleep 0.3
save

# ---- F1 in "Orientation de vue" (Affichage > Orientation) ---------------------------------------
left 310 8; xdotool key o
wait_shown "^Orientation de vue\$" || fail "Affichage > Orientation opened no \"Orientation de vue\""
xdotool key F1
for i in $(seq 1 50); do [ -f "$HELP" ] && break; sleep 0.2; done
[ -f "$HELP" ] || fail "F1 started no help browser"
[ "$(cat "$HELP")" = "Help\\FR\\Tornvale\\000144" ] || fail "the help browser got \"$(cat "$HELP")\""
xdotool key Escape
wait_hidden "^Orientation de vue\$" || fail "the orientation dialog stays"
echo "F1: helpnav $(cat "$HELP")"

quit_by_menu
[ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"
echo "context commands: help, view menu on the operation under the cursor, Coller, Trier"
'
echo "1 passed, 0 failed"

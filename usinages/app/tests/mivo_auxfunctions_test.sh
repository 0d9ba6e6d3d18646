#!/usr/bin/env bash
# Auxiliary functions through the real window: "Outils > Fonctions Auxiliaires", four functions
# added on their pages (a comment, an optional stop, coolant "Lateral + Centre", the spindle
# counter-clockwise at 1500), OK, the group in the tree; the document saved, the program quit
# and started again, the document opened by "Ouvrir" and post-processed on the installed "Fraiseuse": the
# NC file holds the four functions in their order. Keys, clicks and captions only (xdotool).
#   mivo_auxfunctions_test.sh MIVO_BIN_DIR OUT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mivo_window_steps.sh"
# No desktop editor: the NC file is read here.
window_test MIVO_AUX_IN_X aux "$@"

# The places of the two dialogs' controls from their top-left corners.
LIST_ADD="50 281"; LIST_OK="341 309"; LIST_ROW0_Y=21
PAGE_TYPE="221 21"; PAGE_ROW0="213 47"; PAGE_ROW1="213 67"; PAGE_OK="225 204"
ROW_H=20
# choose_in_popup WINDOW DX DY FROM TO: a drop-down list opened at a place of the window shows
# its current entry FROM over the field; the entry TO is ROW_H pixels a step away.
choose_in_popup() {
  click_in "$1" "$2" "$3"
  click_in "$1" "$2" $(($3 + ($5 - $4) * ROW_H))
}
# add_function KIND_FROM KIND_TO: "Ajouter", the page's type set; the page's id in PAGE.
add_function() {
  click_in "$LIST" $LIST_ADD
  PAGE=$(wait_for "^Ajout fonction auxiliaire$" 10) || fail "\"Ajouter\" opened no page"
  sleep 0.5
  if [ "$1" != "$2" ]; then
    read -r tx ty <<<"$PAGE_TYPE"
    choose_in_popup "$PAGE" "$tx" "$ty" "$1" "$2"
  fi
}
page_ok() {
  click_in "$PAGE" $PAGE_OK
  gone "^Ajout fonction auxiliaire$" 10 || fail "OK left the page open"
}

xset r off || true

step "start the program"
start_program 1
shot aux_start

step "Outils > Fonctions Auxiliaires"
menu alt+o
# The menu's fourth entry (three above it and a separator).
xdotool key Down Down Down Down Return 2>/dev/null || true
LIST=$(wait_for "^Fonctions Auxiliaires$" 10) || fail "the menu opened no list dialog"
sleep 0.5
shot aux_list_empty

step "Ajouter: a comment"
add_function 0 0
read -r rx ry <<<"$PAGE_ROW0"
click_in "$PAGE" "$rx" "$ry"; type_text "RETOURNER PIECE"
sleep 0.3; shot aux_page_comment
page_ok

step "Ajouter: the page starts as a comment; the type set to a stop, Optionnel"
add_function 0 1
choose_in_popup "$PAGE" "$rx" "$ry" 0 1
sleep 0.3; shot aux_page_stop
page_ok

step "Ajouter: coolant Lateral + Centre"
add_function 1 2
choose_in_popup "$PAGE" "$rx" "$ry" 0 3
sleep 0.3; shot aux_page_coolant
page_ok

step "Ajouter: spindle counter-clockwise at 1500"
add_function 2 3
choose_in_popup "$PAGE" "$rx" "$ry" 0 2
read -r sx sy <<<"$PAGE_ROW1"
# The first click closes the row's drop-down editor, the second opens the speed's field.
click_in "$PAGE" "$sx" "$sy"; click_in "$PAGE" "$sx" "$sy"; type_text "1500"
sleep 0.3; shot aux_page_spindle
page_ok
sleep 0.5
shot aux_list_four

step "OK: the group in the tree"
click_in "$LIST" $LIST_OK
gone "^Fonctions Auxiliaires$" 10 || fail "OK left the list dialog open"
sleep 0.5
# The group's "+" in the type tree, below "Constructions".
xdotool mousemove $((WX + 11)) $((WY + 76)); sleep 0.15; xdotool click 1; sleep 0.6
shot aux_tree
xdotool getwindowname "$WIN" | grep -q '\*' || fail "the document is not marked modified"

step "Fichier > Enregistrer sous"
menu alt+f; xdotool key s
wait_for "^Enregistrer sous$" 10 >/dev/null || fail "no save dialog"
sleep 1
xdotool key ctrl+a; type_text "fonctions_aux.usi"; sleep 0.3; xdotool key Return
gone "^Enregistrer sous$" 10 || fail "the save dialog stays"
sleep 1
USI="$INSTALL/data/fonctions_aux.usi"
[ -s "$USI" ] || fail "no fonctions_aux.usi in $INSTALL/data"
cp "$USI" "$OUT/"
[ "$(grep -ac '^<Fct_Aux>' "$USI")" = 5 ] || fail "the document holds $(grep -ac '^<Fct_Aux>' "$USI") <Fct_Aux> blocks, not a head and four"
for k in 0 1 2 3; do grep -aq "FCTAUX TYPE = \"$k\"" "$USI" || fail "no function of kind $k saved"; done
grep -aq 'COMMENT= "RETOURNER PIECE"' "$USI" || fail "the comment is not saved"
grep -aq 'STOP_TYPE= "1"' "$USI" || fail "the stop is not optional"
grep -aq 'COOLANT_TYPE= "3"' "$USI" || fail "the coolant is not Lateral + Centre"
grep -aq 'BR_TYPE= "8" SPINDLE="1500" />' "$USI" || fail "the spindle is not counter-clockwise at 1500"

step "Quitter, start again, Fichier > Ouvrir the document"
quit_program
start_program 2
xdotool mousemove $((WX + 600)) $((WY + 300)); sleep 0.2
xdotool key --window "$WIN" ctrl+o
DLG=$(wait_for "^Ouvrir$" 10) || fail "no open dialog"
sleep 2
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
# The first key opens the name's completion list, which swallows the key after it: a pause.
xdotool type "f"; sleep 1.5
type_text "onctions_aux.usi"; sleep 0.3; xdotool key Return
gone "^Ouvrir$" 10 || fail "the open dialog stays"
for i in $(seq 1 50); do xdotool getwindowname "$WIN" | grep -q fonctions_aux && break; sleep 0.2; done
xdotool getwindowname "$WIN" | grep -q fonctions_aux || fail "the title does not name the document: $(xdotool getwindowname "$WIN")"
sleep 1
xdotool mousemove $((WX + 11)) $((WY + 76)); sleep 0.15; xdotool click 1; sleep 0.6
shot aux_reopened
xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null | grep -qi "erreur\|non pris en charge" && fail "a message after the reading"

step "Fichier > Execution Post-processeur on the installed Fraiseuse"
menu alt+f; xdotool key e; sleep 0.3; xdotool key e; sleep 0.3; xdotool key Return
# A document read from its file names no machine of this installation: the post-processor's
# library is asked first, the installed one proposed.
for i in $(seq 1 2); do
  DLG=$(wait_for "^Ouvrir$|^Enregistrer sous$" 10) || break
  title=$(xdotool getwindowname "$DLG")
  sleep 1; xdotool windowactivate --sync "$DLG" 2>/dev/null || true; xdotool key Return
  gone "^$title$" 10 || fail "the dialog \"$title\" stays"
  [ "$title" = "Enregistrer sous" ] && break
done
[ "${title:-}" = "Enregistrer sous" ] || fail "the post-processor asked no file name"
for i in $(seq 1 50); do ls "$INSTALL/NC_Programs"/* >/dev/null 2>&1 && break; sleep 0.2; done
NC=$(ls "$INSTALL/NC_Programs"/* 2>/dev/null | head -1 || true)
[ -n "$NC" ] || fail "no NC file in NC_Programs"
sleep 1
cp "$NC" "$OUT/aux.ngc"
shot aux_post_processed
cat "$NC"

step "the NC file holds the four functions in their order"
# The comment, the optional stop (M01), the coolant (M07 and M08 or the dialect's single
# code) and the spindle counter-clockwise at 1500 (M04 with S1500), before the program end.
line_of() { grep -anE "$1" "$NC" | head -1 | cut -d: -f1; }
c=$(line_of "RETOURNER PIECE"); s=$(line_of "(^|[ N0-9])M0?1([^0-9]|$)"); k=$(line_of "M0?[78]([^0-9]|$)")
b=$(line_of "S1500.*M0?4|M0?4.*S1500"); e=$(line_of "M30|M02")
[ -n "$c" ] || fail "no comment in the NC file"
[ -n "$s" ] || fail "no optional stop in the NC file"
[ -n "$k" ] || fail "no coolant in the NC file"
[ -n "$b" ] || fail "no spindle at 1500 counter-clockwise in the NC file"
[ -n "$e" ] || fail "no program end in the NC file"
[ "$c" -lt "$s" ] && [ "$s" -lt "$k" ] && [ "$k" -lt "$b" ] && [ "$b" -lt "$e" ] ||
  fail "the functions are out of order (lines $c $s $k $b, end $e)"
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
echo "auxiliary functions: passed"

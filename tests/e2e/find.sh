#!/usr/bin/env bash
# End-to-end search: select a word, press the search button, press Enter in
# the find dialog until the not-found warning appears; every match is on the
# clipboard, and the warning names the search text.
#   find.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

dir="$work/find"; fixture "$dir"
{ cp1251 "кот Кот котёл КОТ"; printf '\r\n'; cp1251 "конец"; printf '\r\n'; } >"$dir/zelmos.txt"
open_main_window "$dir"

# A double-click selects the first word, which the auto-copy puts on the clipboard.
clear_clipboard
click_at $((X + 16)) "$view_y" 2
got=$(wait_clipboard "кот")
[ "$got" = "кот" ]; check "the selected word is on the clipboard" $? "clipboard: '$got'"

# The search button opens the dialog, seeded with the selection.
click_at "$(toolbar_x search)" "$(toolbar_y)"
dialog=$(wait_window '^Найти$'); check "the search button opens the find dialog" $? "no dialog"

# Enter steps through the matches in any case; "котёл" holds one too.
for want in "Кот" "кот" "КОТ"; do
    press "$dialog" Return
    got=$(wait_clipboard "$want")
    [ "$got" = "$want" ]; check "Enter finds '$want' and copies it" $? "clipboard: '$got'"
done

# After the last match: the warning, and the clipboard keeps the last match.
press "$dialog" Return
box=$(wait_window '^Warning$'); check "no further match shows the warning" $? "no warning"
got=$(clipboard)
[ "$got" = "КОТ" ]; check "a failed find leaves the clipboard as it was" $? "clipboard: '$got'"
press "$box" Control_L c   # a message box copies its text on Ctrl+C
got=$(wait_clipboard ' "кот" не найдено :-(.')
[ "$got" = ' "кот" не найдено :-(.' ]; check "the warning names the search text" $? "box text: '$got'"

# Enter dismisses the warning; the dialog is still open for the next search.
press "$box" Return
wait_gone '^Warning$'; check "Enter dismisses the warning" $? "still shown"
dialog=$(wait_window '^Найти$'); check "the find dialog stays open" $? "no dialog"

close_by_alt_f4 "$win" ended "$app_pid"; check "program ends" $? "still running"
finish

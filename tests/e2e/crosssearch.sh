#!/usr/bin/env bash
# End-to-end search through every section: Ctrl+Shift+F opens the window,
# typing a word found in two sections lists both, Enter shows the first hit,
# Down and Enter the second, Shift+F3 the first again; each time the match is
# the view's selection, and so on the clipboard.
#   crosssearch.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

dir="$work/crosssearch"; fixture "$dir"
{ cp1251 "Кошки"; printf '\r\n'; cp1251 "Псы"; printf '\r\n'; } >"$dir/names.txt"
printf 'cats.txt\r\ndogs.txt\r\n' >"$dir/files.txt"
{ cp1251 "Кот учёный"; printf '\r\n'; cp1251 "ходит по цепи"; printf '\r\n'; } >"$dir/cats.txt"
{ cp1251 "пёс лает,"; printf '\r\n'; cp1251 "а КОТ молчит"; printf '\r\n'; } >"$dir/dogs.txt"
open_main_window "$dir"

focus_window "$win"
xdotool keydown Control_L keydown Shift_L key f keyup Shift_L keyup Control_L
search=$(wait_window '^Поиск по словарям$'); check "Ctrl+Shift+F opens the search window" $? "no window"
wait_for focused "$search"; check "the search window has the focus" $? "focus: $(xdotool getwindowfocus)"

clear_clipboard
xdotool type --delay 60 "кот"
press "$search" Return
got=$(wait_clipboard "Кот")
[ "$got" = "Кот" ]; check "Enter shows the first hit and copies it" $? "clipboard: '$got'"

press "$search" Down
press "$search" Return
got=$(wait_clipboard "КОТ")
[ "$got" = "КОТ" ]; check "Down and Enter show the hit in the other section" $? "clipboard: '$got'"

[ -n "${E2E_SCREENSHOT:-}" ] && import -window root "$E2E_SCREENSHOT"

press "$search" Shift_L F3
got=$(wait_clipboard "Кот")
[ "$got" = "Кот" ]; check "Shift+F3 goes back to the first hit" $? "clipboard: '$got'"

press "$search" Escape
wait_gone '^Поиск по словарям$'; check "Esc closes the search window" $? "still shown"

close_by_alt_f4 "$win" ended "$app_pid"; check "program ends" $? "still running"
finish

#!/usr/bin/env bash
# The last selection outlives the program where a clipboard manager runs: on
# X11 the clipboard's content belongs to the program that copied it and goes
# with it, unless a manager (here Debian's parcellite, as most desktops run
# one) takes it over.
#   clipboard.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"
start_clipboard_manager

dir="$work/clip"; fixture "$dir"
open_main_window "$dir"
# A double-click selects the second word of the start-up page, "мир".
click_at $((X + 150)) "$view_y" 2
got=$(wait_clipboard "мир")
[ "$got" = "мир" ]; check "double-click copies the word" $? "clipboard: '$got'"
wait_manager_has "мир"; check "the clipboard manager takes the selection" $? "not in its history"

close_by_alt_f4 "$win" ended "$app_pid"; check "program ends" $? "still running"
# The program's ownership ends with it; the manager then offers its copy.
got=$(wait_clipboard "мир")
[ "$got" = "мир" ]; check "the selection stays on the clipboard after the program ended" $? "clipboard: '$got'"

finish

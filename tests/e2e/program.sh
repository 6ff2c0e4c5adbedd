#!/usr/bin/env bash
# End-to-end checks of the real program: start-up on fixture files, auto-copy of
# a mouse selection, the error box for a missing font.dat, and font.dat written
# by the exit button and by Alt+F4.
#   program.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

# 1. Start-up with every file, then a mouse selection lands on the clipboard.
dir="$work/full"; fixture "$dir"
open_main_window "$dir"
# Drag across the first word.
clear_clipboard
# From inside the first word into the second: the selection grows by whole
# words, and the final one is on the clipboard.
xdotool mousemove --sync $((X + 12)) "$view_y" mousedown 1 mousemove $((X + 60)) "$view_y" \
    mousemove $((X + 110)) "$view_y" mousemove $((X + 150)) "$view_y" mouseup 1
got=$(wait_clipboard "Привет мир")
[ "$got" = "Привет мир" ]; check "drag selection is on the clipboard" $? "clipboard: '$got'"
# A double-click selects a word, which is copied at once.
click_at $((X + 150)) "$view_y" 2
got=$(wait_clipboard "мир")
[ "$got" = "мир" ]; check "double-click copies the word" $? "clipboard: '$got'"

# 2. The exit button writes font.dat and ends the program.
rm -f "$dir/font.dat"
click_at "$(toolbar_x exit)" "$(toolbar_y)"
wait_exit "$app_pid"; check "exit button ends the program" $? "still running"
[ -f "$dir/font.dat" ] && head -c 7 "$dir/font.dat" | grep -q '^Arial'
check "exit button writes font.dat" $? "$(od -c "$dir/font.dat" 2>/dev/null | head -3)"

# 3. Alt+F4 asks the window to close the same way. "+12" reads as 12 and is
# written back as "12", which shows that the file was written anew.
printf 'Arial\r\n+12\r\nkept\r\n' >"$dir/font.dat"
start_program "$dir"
win=$(main_window); check "main window appears again" $? "no window"
close_by_alt_f4 "$win" ended "$app_pid"; check "Alt+F4 ends the program" $? "still running"
[ "$(cat "$dir/font.dat")" = "$(printf 'Arial\r\n12\r\nkept\r\n')" ]
check "Alt+F4 writes font.dat" $? "$(od -c "$dir/font.dat" | head -3)"

# 4. font.dat missing: the error box shows the file-open message.
dir2="$work/nofont"; fixture "$dir2"; rm -f "$dir2/font.dat"
start_program "$dir2"
box=$(wait_window '^Тальвир$')
clear_clipboard
press "$box" Control_L c   # a message box copies its text on Ctrl+C
got=$(wait_clipboard 'Cannot open file font.dat.')
[ "$got" = 'Cannot open file font.dat.' ]
check "missing font.dat shows the error box with its message" $? "box text: '$got'"
press "$box" Return
# The box and the main window share the caption: the main window is the one
# left once the box has gone.
only_main_window() {
    local ids; ids=$(program_windows '^Тальвир$')
    [ -n "$ids" ] && [ "$(echo "$ids" | wc -l)" -eq 1 ] && [ "$ids" != "$box" ]
}
wait_for only_main_window
win=$(main_window); check "main window opens after the error box" $? "no window"
close_by_alt_f4 "$win" ended "$app_pid"; check "program ends after the error box" $? "still running"
[ -f "$dir2/font.dat" ]; check "closing repairs a missing font.dat" $? "no font.dat"

finish

#!/usr/bin/env bash
# End-to-end registration of a dictionary: the toolbar button opens the
# add-dictionary dialog, a path and a name are typed, "Добавить" and "OK" write
# names.txt and files.txt; the chooser offers the new name from the next start
# on, and picking it shows the new file's text.
#   adddictionary.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

dir="$work/add"; fixture "$dir"
{ cp1251 "новый словарь: первая строка"; printf '\r\n'; } >"$dir/new dict.txt"
name="Новый словарь"

# The view's whole text, through the auto-copy of a select-all.
view_text() { # view_text WINDOW
    clear_clipboard
    click_at $((X + 100)) $((Y + 3 + 28 + 40))
    press "$1" Control_L a
    wait_for eval '[ -n "$(clipboard)" ]'
    clipboard
}

start_program "$dir"
win=$(main_window); check "main window appears" $? "no window"
client_origin "$win"   # sets X and Y
main_x=$X; main_y=$Y

# The last toolbar button: find, the chooser (226 px), then six 23-px buttons.
click_at "$(toolbar_x add)" "$(toolbar_y)"
dialog=$(wait_window '^Добавление словаря$'); check "the toolbar button opens the dialog" $? "no dialog"
focus_window "$dialog"
# The file edit has the focus first; Tab goes on to the name edit, then to "Добавить".
xdotool type --delay 20 "$dir/new dict.txt"
xdotool key Tab
# The name comes by the clipboard (typing Cyrillic through xdotool drops letters).
printf '%s' "$name" | xclip -selection clipboard
wait_clipboard "$name" >/dev/null
xdotool keydown Control_L key v keyup Control_L
xdotool key Tab
xdotool key Return   # presses the focused "Добавить"
client_origin "$dialog"
click_at $((X + 48 + 37)) $((Y + 128 + 12))   # "OK"
wait_gone '^Добавление словаря$'; check "OK closes the dialog" $? "still shown"

[ "$(od -An -tx1 "$dir/names.txt")" = "$({ printf 'A\r\n'; cp1251 "$name"; printf '\r\n'; } | od -An -tx1)" ]
check "names.txt gains the name, in Windows-1251 with CR LF" $? "$(od -c "$dir/names.txt")"
[ "$(cat "$dir/files.txt")" = "$(printf 'a.txt\r\n%s\r\n' "$dir/new dict.txt")" ]
check "files.txt gains the path" $? "$(od -c "$dir/files.txt")"

# Not before the next start: a name pasted into the chooser is looked up at
# once; "A" shows its file, the new name is not known in this run.
X=$main_x; Y=$main_y
paste_in_chooser() { # paste_in_chooser TEXT
    click_at "$(toolbar_x chooser)" "$(toolbar_y)"
    press "$win" Control_L a
    printf '%s' "$1" | xclip -selection clipboard
    wait_clipboard "$1" >/dev/null
    xdotool keydown Control_L key v keyup Control_L
}
paste_in_chooser "A"
got=$(view_text "$win")
[ "$got" = "section a" ]; check "a name pasted into the chooser shows its file" $? "view: '$got'"
paste_in_chooser "$name"
got=$(view_text "$win")
[ "$got" = "section a" ]; check "the chooser does not know the new name in this run" $? "view: '$got'"

close_by_alt_f4 "$win" ended "$app_pid"; check "program ends" $? "still running"

# The next start: the new name is the chooser's last entry; picking it shows the file.
start_program "$dir"
win=$(main_window); check "main window appears again" $? "no window"
client_origin "$win"
click_at "$(toolbar_x chooser-arrow)" "$(toolbar_y)"
# Its list is a popup window of its own.
wait_for eval '[ "$(xdotool search --onlyvisible --pid "$app_pid" "" 2>/dev/null | wc -l)" -gt 1 ]'
xdotool key End Return
got=$(view_text "$win")
[ "$got" = "новый словарь: первая строка" ]
check "picking the new name shows its file" $? "view: '$got'"

close_by_alt_f4 "$win" ended "$app_pid"; check "program ends again" $? "still running"
finish

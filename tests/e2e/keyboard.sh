#!/usr/bin/env bash
# End-to-end checks of the keyboard alone where only the real window system
# shows it: Ctrl+Tab from the view to the section chooser and back, the focus
# frame on a toolbar button reached by Tab, Space and Enter pressing it, and
# Esc closing the chooser's open list without closing anything else.
#   keyboard.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

# What the view shows, through the auto-copy: Ctrl+Home, then Ctrl+A in the
# focused view (a selection that does not change copies nothing anew).
view_text_is() { # view_text_is TEXT (the view has the focus)
    clear_clipboard
    press "$win" Control_L Home
    press "$win" Control_L a
    wait_clipboard "$1" >/dev/null
}

# The number of the program's visible windows, popups included.
shown_windows() { xdotool search --onlyvisible --pid "$app_pid" . 2>/dev/null | wc -l; }
shown_windows_are() { [ "$(shown_windows)" -eq "$1" ]; }

# The toolbar's strip of the screen, as a picture.
snap_toolbar() { # snap_toolbar FILE
    import -window root -crop "400x26+${X}+$((Y + 3))" +repage "$1"
}
# How many pixels of the about button (x 251-274 in the toolbar) differ
# between two pictures of the toolbar.
about_button_changed() { # about_button_changed BEFORE AFTER -> count on stdout
    compare -metric AE -crop 23x22+251+2 "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

dir="$work/keyboard"; fixture "$dir"
open_main_window "$dir"

# 1. Tab in the view stays there: Ctrl+A after it still selects the view's text.
press "$win" Tab
view_text_is $'Привет мир\nвторая строка'; check "Tab stays in the view" $? "$(clipboard)"

# 2. Ctrl+Tab goes to the chooser: typing there picks the section; Ctrl+Tab
# comes back to the view, which shows it.
press "$win" Control_L Tab
xdotool type --delay 50 'A'
press "$win" Control_L Tab
view_text_is 'section a'; check "Ctrl+Tab to the chooser, a name typed, Ctrl+Tab back" $? "$(clipboard)"

# 3. From the chooser, Tab reaches the about button and draws its focus frame.
press "$win" Control_L Tab
snap_toolbar "$work/chooser-focused.png"
press "$win" Tab
frame_drawn() {
    snap_toolbar "$work/about-focused.png"
    [ "$(about_button_changed "$work/chooser-focused.png" "$work/about-focused.png")" -gt 20 ]
}
wait_for frame_drawn
check "the focused about button shows a focus frame" $? \
    "$(about_button_changed "$work/chooser-focused.png" "$work/about-focused.png") pixels changed"
[ -n "${E2E_SHOTS:-}" ] && cp "$work/chooser-focused.png" "$work/about-focused.png" "$E2E_SHOTS/"

# 4. Space presses it: the about window opens; Enter there closes it.
press "$win" space
about=$(wait_window '^О программе$'); check "Space presses the focused about button" $? "no about window"
[ -n "$about" ] && press "$about" Return
wait_gone '^О программе$'; check "Enter closes the about window" $? "still shown"

# 5. Enter presses a focused button too: the next one is the help button.
help_file="$dir/Риид ми.txt"
cp1251 "справка" >"$help_file"
focus_window "$win"
press "$win" Tab
press "$win" Return
press "$win" Control_L Tab
view_text_is 'справка'; check "Enter presses the focused help button" $? "$(clipboard)"

# 6. Esc in the chooser's open list closes the list and nothing else.
press "$win" Control_L Tab
before=$(shown_windows)
press "$win" Alt_L Down
wait_for shown_windows_are $((before + 1)); check "Alt+Down opens the chooser's list" $? "$(shown_windows) windows"
xdotool key Escape
wait_for shown_windows_are "$before"; check "Esc closes the open list" $? "$(shown_windows) windows"
has_window '^Тальвир$'; check "the main window stays open" $? "gone"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/after-escape.png"
# The focus is still in the chooser: Esc pressed again there closes nothing,
# and Ctrl+Tab goes back to the view.
press "$win" Control_L Tab
view_text_is 'справка'; check "the focus came back to the view" $? "$(clipboard)"

finish

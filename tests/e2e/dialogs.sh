#!/usr/bin/env bash
# End-to-end checks of where the dialogs open and which title-bar buttons they
# get, which only a real window manager shows: the find dialog's first place
# (its outer frame centred across the screen, a third of the way down), the
# not-found warning centred on the screen, the browse dialog over the
# add-dictionary dialog, and no minimise or maximise for the fixed windows and
# the torn-off toolbar.
#   dialogs.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

read -r sw sh < <(xdotool getdisplaygeometry)

# The window's frame is where the rule puts it: "frame_at WINDOW LEFT TOP",
# the rule given as arithmetic over the frame's width fw and height fh.
frame_at() {
    read -r fx fy fw fh < <(frame_geometry "$1")
    [ "$fx" -eq $(($2)) ] && [ "$fy" -eq $(($3)) ]
}
framed_detail() {
    read -r fx fy fw fh < <(frame_geometry "$1")
    echo "frame at $fx,$fy size ${fw}x${fh}, wanted $(($2)),$(($3))"
}

# Motif hints: flags, functions, decorations. Neither the minimise (8) nor the
# maximise (16) function, nor their decorations (32, 64).
no_minimise_or_maximise_hints() {
    local hints functions decorations
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p')
    [ -n "$hints" ] || return 1
    functions=$(echo "$hints" | cut -d, -f2)
    decorations=$(echo "$hints" | cut -d, -f3)
    [ $((functions & 1)) -eq 0 ] && [ $((functions & 24)) -eq 0 ] && [ $((decorations & 96)) -eq 0 ]
}
allowed_actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
no_maximise_action() { ! allowed_actions "$1" | grep -q 'MAXIMIZE'; }
no_minimise_action() { ! allowed_actions "$1" | grep -q 'MINIMIZE'; }

dir="$work/dialogs"; fixture "$dir"
{ cp1251 "кот Кот"; printf '\r\n'; } >"$dir/zelmos.txt"
open_main_window "$dir"

# 1. The find dialog: first opening centred by its outer size.
click_at "$(toolbar_x search)" "$(toolbar_y)"
dialog=$(wait_window '^Найти$'); check "the search button opens the find dialog" $? "no dialog"
wait_for frame_at "$dialog" '(sw - fw) / 2' '(sh - fh) / 3'
check "the find dialog's frame is centred, a third of the way down" $? \
    "$(framed_detail "$dialog" '(sw - fw) / 2' '(sh - fh) / 3')"

# 2. The not-found warning: centred on the screen.
focus_window "$dialog"
xdotool type --delay 20 "zzz"
press "$dialog" Return
box=$(wait_window '^Warning$'); check "a search for nothing shows the warning" $? "no warning"
# The frame and the box's final size arrive in either order, and late: the
# check waits for the frame to stand centred.
wait_for frame_at "$box" '(sw - fw) / 2' '(sh - fh) / 2'
check "the warning's frame is centred on the screen" $? \
    "$(framed_detail "$box" '(sw - fw) / 2' '(sh - fh) / 2')"
press "$box" Return
wait_gone '^Warning$'
press "$dialog" Escape
wait_gone '^Найти$'

# 3. The fixed windows: the about window and the add-dictionary dialog.
click_at "$(toolbar_x about)" "$(toolbar_y)"
about=$(wait_window '^О программе$'); check "the about button opens the about window" $? "no window"
no_minimise_or_maximise_hints "$about"
check "the about window asks for neither minimise nor maximise" $? "$(xprop -id "$about" _MOTIF_WM_HINTS)"
no_maximise_action "$about"; check "the about window cannot be maximised" $? "$(allowed_actions "$about")"
close_by_alt_f4 "$about" no_window '^О программе$'

click_at "$(toolbar_x add)" "$(toolbar_y)"
adding=$(wait_window '^Добавление словаря$'); check "the add button opens its dialog" $? "no dialog"
no_minimise_or_maximise_hints "$adding"
check "the add-dictionary dialog asks for neither minimise nor maximise" $? "$(xprop -id "$adding" _MOTIF_WM_HINTS)"
no_maximise_action "$adding"; check "the add-dictionary dialog cannot be maximised" $? "$(allowed_actions "$adding")"

# 4. The browse dialog opens over the add-dictionary dialog, moved first to
# where the window manager would not put the browse dialog by itself.
xdotool windowmove "$adding" 560 380
moved() { read -r ax ay aw ah < <(frame_geometry "$adding"); [ "$ax" -ne 0 ] && [ "$ay" -gt 200 ]; }
wait_for moved
focus_window "$adding"
xdotool keydown Alt_L key Down keyup Alt_L   # the file edit has the focus: Alt+Down browses
browse=$(wait_window '^Список$'); check "Alt+Down opens the browse dialog" $? "no dialog"
read -r ax ay aw ah < <(frame_geometry "$adding")
# Over it: the browse dialog's frame holds the add-dictionary dialog's centre
# (the window manager's own placement puts it in the screen's corner).
over_adding() {
    read -r bx by bw bh < <(frame_geometry "$browse")
    local cx=$((ax + aw / 2)) cy=$((ay + ah / 2))
    [ "$cx" -ge "$bx" ] && [ "$cx" -lt $((bx + bw)) ] && [ "$cy" -ge "$by" ] && [ "$cy" -lt $((by + bh)) ]
}
wait_for over_adding
check "the browse dialog opens over the add-dictionary dialog" $? \
    "browse $(frame_geometry "$browse"), dialog $ax $ay $aw $ah"
press "$browse" Escape
wait_gone '^Список$'
close_by_alt_f4 "$adding" no_window '^Добавление словаря$'

# 5. The torn-off toolbar's tool window: moved and sized, never minimised or maximised.
xdotool mousemove --sync $((X + 400 - 3)) "$(toolbar_y)" mousedown 1 mouseup 1
tool=$(wait_window '^Системная панель$'); check "the toolbar floats in its tool window" $? "no tool window"
no_minimise_or_maximise_hints "$tool"
check "the tool window asks for neither minimise nor maximise" $? "$(xprop -id "$tool" _MOTIF_WM_HINTS)"
no_maximise_action "$tool" && no_minimise_action "$tool"
check "the tool window can be neither minimised nor maximised" $? "$(allowed_actions "$tool")"

close_by_alt_f4 "$win" ended "$app_pid"; check "the program ends" $? "still running"
finish

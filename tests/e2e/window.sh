#!/usr/bin/env bash
# End-to-end checks of what only a real window manager shows: the main window's
# first position (its outer frame centred on the desktop), the chooser looking a
# typed name up once however the edit ends, and the torn-off toolbar's sizeable
# tool window.
#   window.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

# The program's visible windows whose caption is exactly $1.
count_captioned() {
    local n=0 w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')" = "$1" ] && n=$((n + 1))
    done
    echo "$n"
}

count_is() { [ "$(count_captioned "$1")" -eq "$2" ]; } # count_is CAPTION N

# The program has handled everything sent before: a click into the view and
# Ctrl+A there put the view's text on the clipboard (a message box left open
# would hold them back).
caught_up() {
    clear_clipboard
    click_at $((X + 150)) $((Y + 200))
    press "$win" Control_L a
    wait_for eval '[ -n "$(clipboard)" ]'
}

captioned() { # captioned CAPTION -> the first such window's id
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')" = "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}

# Two names for three files: every lookup ends with the position message.
dir="$work/window"; fixture "$dir"
printf 'A\r\nB\r\n' >"$dir/names.txt"
printf 'a.txt\r\nb.txt\r\nc.txt\r\n' >"$dir/files.txt"
start_program "$dir"
win=$(main_window); check "main window appears" $? "no window"

# 1. The frame the window manager drew is centred on the desktop.
read -r sw sh < <(xdotool getdisplaygeometry)
frame_centred() {
    read -r fx fy fw fh < <(frame_geometry "$win")
    [ "$fx" -eq $(((sw - fw) / 2)) ] && [ "$fy" -eq $(((sh - fh) / 2)) ]
}
wait_for frame_centred
[ "$fw" -gt 400 ] && [ "$fh" -gt 391 ]; check "the window manager framed the window" $? "frame ${fw}x${fh}"
[ "$fx" -eq $(((sw - fw) / 2)) ] && [ "$fy" -eq $(((sh - fh) / 2)) ]
check "the outer frame is centred on the desktop" $? \
    "frame at $fx,$fy size ${fw}x${fh}, centre wants $(((sw - fw) / 2)),$(((sh - fh) / 2))"

# 2. Typing a name looks it up once; leaving the field or pressing Return
# after it does not look it up again (no second message).
client_origin "$win"
chooser_x=$((X + 120)); chooser_y=$((Y + 3 + 13))
click_at "$chooser_x" "$chooser_y"
xdotool key ctrl+a type A
wait_for count_is 'Тальвир' 2; check "typing the name shows the position message" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
box=$(program_windows '^Тальвир$' | grep -vx "$win" | head -n1)
clear_clipboard
press "$box" Control_L c
got=$(wait_clipboard "List index out of bounds (2)")
[ "$got" = "List index out of bounds (2)" ]; check "the message is the position message" $? "box text: '$got'"
press "$box" Return
wait_for count_is 'Тальвир' 1
caught_up   # the click into the view takes the focus from the field
[ "$(count_captioned 'Тальвир')" -eq 1 ]; check "leaving the field looks nothing up again" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
click_at "$chooser_x" "$chooser_y"
xdotool key Return
caught_up
[ "$(count_captioned 'Тальвир')" -eq 1 ]; check "Return after the name looks nothing up again" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
for _ in 1 2 3; do   # close any box the checks above left open
    [ "$(count_captioned 'Тальвир')" -gt 1 ] || break
    press "$(program_windows '^Тальвир$' | grep -vx "$win" | head -n1)" Return
    wait_for count_is 'Тальвир' 1
done

# 3. A press and release on the toolbar's free right-hand end floats it in a
# tool window whose frame can be sized.
xdotool mousemove --sync $((X + 400 - 3)) $((Y + 3 + 13)) mousedown 1 mouseup 1
wait_for eval 'captioned "Системная панель" >/dev/null'
tool=$(captioned 'Системная панель'); check "the toolbar floats in its tool window" $? "no tool window"
if [ -n "$tool" ]; then
    wait_for framed "$tool"
    size_of() { xwininfo -id "$1" | awk '/^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print w, h}'; }
    read -r tw th < <(size_of "$tool")
    xdotool windowsize "$tool" $((tw + 60)) $((th + 20))
    wait_for eval '[ "$(size_of "$tool")" = "$((tw + 60)) $((th + 20))" ]'
    read -r nw nh < <(size_of "$tool")
    [ "$nw" -eq $((tw + 60)) ] && [ "$nh" -eq $((th + 20)) ]
    check "the tool window can be sized" $? "${tw}x${th} became ${nw}x${nh}"
fi

close_by_alt_f4 "$win" ended "$app_pid"; check "the program ends" $? "still running"

finish

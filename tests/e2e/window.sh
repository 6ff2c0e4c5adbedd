#!/usr/bin/env bash
# End-to-end checks of what only a real window manager shows: the main window's
# first position (its outer frame centred on the desktop), the chooser looking a
# typed name up once however the edit ends, and the torn-off toolbar's sizeable
# tool window.
#   window.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"

# The top-level frame around a client window: "X Y WIDTH HEIGHT".
frame_geometry() {
    local id=$1 parent
    while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id/ {print $4}') \
        && [ -n "$parent" ] && [ "$(xwininfo -id "$parent" | grep -c 'root window')" -eq 0 ]; do
        id=$parent
    done
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} /Border width/ {b=$NF}
        END {print x - b, y - b, w + 2 * b, h + 2 * b}'
}

# The program's visible windows whose caption is exactly $1.
count_captioned() {
    local n=0 w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')" = "$1" ] && n=$((n + 1))
    done
    echo "$n"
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
sleep 1

# 1. The frame the window manager drew is centred on the desktop.
read -r fx fy fw fh < <(frame_geometry "$win")
read -r sw sh < <(xdotool getdisplaygeometry)
[ "$fw" -gt 400 ] && [ "$fh" -gt 391 ]; check "the window manager framed the window" $? "frame ${fw}x${fh}"
[ "$fx" -eq $(((sw - fw) / 2)) ] && [ "$fy" -eq $(((sh - fh) / 2)) ]
check "the outer frame is centred on the desktop" $? \
    "frame at $fx,$fy size ${fw}x${fh}, centre wants $(((sw - fw) / 2)),$(((sh - fh) / 2))"

# 2. Typing a name looks it up once; leaving the field or pressing Return
# after it does not look it up again (no second message).
client_origin "$win"
chooser_x=$((X + 120)); chooser_y=$((Y + 3 + 13))
xdotool mousemove "$chooser_x" "$chooser_y" click 1
sleep 0.3
xdotool key ctrl+a type A
sleep 1
[ "$(count_captioned 'Тальвир')" -eq 2 ]; check "typing the name shows the position message" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
box=$(xdotool getactivewindow)
printf '' | xclip -selection clipboard
press "$box" Control_L c
sleep 0.3
got=$(clipboard)
[ "$got" = "List index out of bounds (2)" ]; check "the message is the position message" $? "box text: '$got'"
press "$box" Return
sleep 0.5
xdotool mousemove $((X + 150)) $((Y + 200)) click 1   # into the view: the field loses the focus
sleep 1
[ "$(count_captioned 'Тальвир')" -eq 1 ]; check "leaving the field looks nothing up again" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
xdotool mousemove "$chooser_x" "$chooser_y" click 1
sleep 0.3
xdotool key Return
sleep 1
[ "$(count_captioned 'Тальвир')" -eq 1 ]; check "Return after the name looks nothing up again" $? \
    "$(count_captioned 'Тальвир') windows captioned Тальвир"
for _ in 1 2 3; do   # close any box the checks above left open
    [ "$(count_captioned 'Тальвир')" -gt 1 ] || break
    press "$(xdotool getactivewindow)" Return; sleep 0.5
done

# 3. A press and release on the toolbar's free right-hand end floats it in a
# tool window whose frame can be sized.
xdotool mousemove $((X + 400 - 3)) $((Y + 3 + 13)) mousedown 1 mouseup 1
sleep 1
tool=$(captioned 'Системная панель'); check "the toolbar floats in its tool window" $? "no tool window"
if [ -n "$tool" ]; then
    tw=$(xwininfo -id "$tool" | awk '/^ *Width/ {print $NF}')
    th=$(xwininfo -id "$tool" | awk '/^ *Height/ {print $NF}')
    xdotool windowsize "$tool" $((tw + 60)) $((th + 20))
    sleep 0.5
    nw=$(xwininfo -id "$tool" | awk '/^ *Width/ {print $NF}')
    nh=$(xwininfo -id "$tool" | awk '/^ *Height/ {print $NF}')
    [ "$nw" -eq $((tw + 60)) ] && [ "$nh" -eq $((th + 20)) ]
    check "the tool window can be sized" $? "${tw}x${th} became ${nw}x${nh}"
fi

press "$win" Alt_L F4
wait_exit "$app_pid"; check "the program ends" $? "still running"

finish

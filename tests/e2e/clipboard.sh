#!/usr/bin/env bash
# The last selection outlives the program where a clipboard manager runs: on
# X11 the clipboard's content belongs to the program that copied it and goes
# with it, unless a manager (here Debian's parcellite, as most desktops run
# one) takes it over.
#   clipboard.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"
command -v parcellite >/dev/null || { echo "missing tool: parcellite"; exit 1; }

# The manager keeps its settings and history in a HOME of its own.
mkdir -p "$work/manager-home"
HOME="$work/manager-home" parcellite -n >"$work/parcellite.log" 2>&1 &
pids+=($!)
sleep 1

dir="$work/clip"; fixture "$dir"
open_main_window "$dir"
# A double-click selects the second word of the start-up page, "мир".
xdotool mousemove $((X + 150)) "$view_y" click --repeat 2 --delay 80 1
sleep 0.5
got=$(clipboard)
[ "$got" = "мир" ]; check "double-click copies the word" $? "clipboard: '$got'"

press "$win" Alt_L F4
wait_exit "$app_pid"; check "program ends" $? "still running"
sleep 1
got=$(clipboard)
[ "$got" = "мир" ]; check "the selection stays on the clipboard after the program ended" $? "clipboard: '$got'"

finish

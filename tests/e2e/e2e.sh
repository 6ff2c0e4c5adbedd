#!/usr/bin/env bash
# End-to-end checks of the real program: start-up on fixture files, auto-copy of
# a mouse selection, the error box for a missing font.dat, and font.dat written
# by the exit button and by Alt+F4.
#   e2e.sh PATH-TO-talvir
set -uo pipefail

program="$(realpath "$1")"
for tool in Xvfb openbox xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "${E2E_DEBUG:-}" ] && cat "$work/program.log"
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so the test never touches the user's.
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

passed=0
failed=0
check() { # check NAME CONDITION-RESULT(0/1) DETAIL
    if [ "$2" -eq 0 ]; then echo "PASS: $1"; passed=$((passed + 1));
    else echo "FAIL: $1 ($3)"; failed=$((failed + 1)); fi
}

cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1251; }

fixture() { # fixture DIR: every start-up file present
    mkdir -p "$1"
    printf 'Arial\r\n12\r\n' >"$1/font.dat"
    { cp1251 "Привет мир"; printf '\r\n'; cp1251 "вторая строка"; printf '\r\n'; } >"$1/zelmos.txt"
    printf 'A\r\n' >"$1/names.txt"
    printf 'a.txt\r\n' >"$1/files.txt"
    printf 'section a\r\n' >"$1/a.txt"
}

app_pid=""
start_program() { # start_program DIR
    (cd "$1" && exec "$program") >"$work/program.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}

wait_window() { # wait_window NAME-REGEX -> window id on stdout
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

wait_exit() { # wait_exit PID -> 0 when it ended within 10 s
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# The screen position of a window's client area (the window manager's frame
# is around it). Sets X and Y.
client_origin() {
    X=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $NF}')
    Y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}')
}

# Keys go through XTEST to the focused window, as a person's would; a
# modifier is held down around the key (Xvfb's keymap does not resolve
# "alt+F4" as one chord).
press() { # press WINDOW [MODIFIER] KEY
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    [ -n "${E2E_DEBUG:-}" ] && echo "press: window $1 active $(xdotool getactivewindow 2>&1)"
    sleep 0.3
    if [ $# -eq 3 ]; then
        xdotool keydown "$2"; sleep 0.05; xdotool key "$3"; xdotool keyup "$2"
    else
        xdotool key "$2"
    fi
}

# The main window and the error box both carry the caption "Тальвир"; the
# box comes first when start-up fails.
main_window() { wait_window '^Тальвир$'; }

# 1. Start-up with every file, then a mouse selection lands on the clipboard.
dir="$work/full"; fixture "$dir"
start_program "$dir"
win=$(main_window); check "main window appears" $? "no window"
sleep 1
client_origin "$win"   # sets X and Y
# The view starts below the bevel (3 px) and the toolbar (about 26 px); its
# first line is the first text line. Drag across the first word.
view_y=$((Y + 3 + 28 + 12))
printf '' | xclip -selection clipboard
# From inside the first word into the second: the selection grows by whole
# words, and the final one is on the clipboard.
xdotool mousemove $((X + 12)) "$view_y" mousedown 1 mousemove $((X + 60)) "$view_y" \
    mousemove $((X + 110)) "$view_y" mousemove $((X + 150)) "$view_y" mouseup 1
sleep 0.5
got=$(clipboard)
[ "$got" = "Привет мир" ]; check "drag selection is on the clipboard" $? "clipboard: '$got'"
# A double-click selects a word, which is copied at once.
xdotool mousemove $((X + 150)) "$view_y" click --repeat 2 --delay 80 1
sleep 0.5
got=$(clipboard)
[ "$got" = "мир" ]; check "double-click copies the word" $? "clipboard: '$got'"

# 2. The exit button writes font.dat and ends the program.
rm -f "$dir/font.dat"
xdotool mousemove $((X + 295 + 11 + 2)) $((Y + 3 + 13)) click 1
wait_exit "$app_pid"; check "exit button ends the program" $? "still running"
[ -f "$dir/font.dat" ] && head -c 7 "$dir/font.dat" | grep -q '^Arial'
check "exit button writes font.dat" $? "$(od -c "$dir/font.dat" 2>/dev/null | head -3)"

# 3. Alt+F4 asks the window to close the same way. "+12" reads as 12 and is
# written back as "12", which shows that the file was written anew.
printf 'Arial\r\n+12\r\nkept\r\n' >"$dir/font.dat"
start_program "$dir"
win=$(main_window); check "main window appears again" $? "no window"
sleep 1
press "$win" Alt_L F4
wait_exit "$app_pid"; check "Alt+F4 ends the program" $? "still running"
[ "$(cat "$dir/font.dat")" = "$(printf 'Arial\r\n12\r\nkept\r\n')" ]
check "Alt+F4 writes font.dat" $? "$(od -c "$dir/font.dat" | head -3)"

# 4. font.dat missing: the error box shows the file-open message.
dir2="$work/nofont"; fixture "$dir2"; rm -f "$dir2/font.dat"
start_program "$dir2"
box=$(wait_window '^Тальвир$')
sleep 0.5
printf '' | xclip -selection clipboard
press "$box" Control_L c   # a message box copies its text on Ctrl+C
sleep 0.3
got=$(clipboard)
echo "$got" | grep -q 'Cannot open file font.dat\.'
check "missing font.dat shows the error box with its message" $? "box text: '$got'"
press "$box" Return
win=$(main_window); check "main window opens after the error box" $? "no window"
sleep 0.5
press "$win" Alt_L F4
wait_exit "$app_pid"; check "program ends after the error box" $? "still running"
[ -f "$dir2/font.dat" ]; check "closing repairs a missing font.dat" $? "no font.dat"

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

# Shared by the end-to-end scripts: sourced as
#   source "$(dirname "$0")/lib.sh" "$1"     # $1 is the path to talvir
# It starts a display of our own (Xvfb with openbox), and gives the helpers
# below; the script ends with `finish`, which prints the counts and sets the
# exit code.
#
# Nothing here sleeps a fixed time: every step waits for its condition (a
# window, its frame, the focus, the clipboard's content, a process's end) and
# gives up after E2E_TIMEOUT seconds (20 by default), so a busy machine only
# makes a run slower, and scripts can run side by side.
set -uo pipefail

timeout_seconds=${E2E_TIMEOUT:-20}

# wait_for COMMAND [ARG...]: 0 as soon as COMMAND succeeds, 1 when it still
# fails after the deadline. Polls every 50 ms.
wait_for() {
    local end=$((SECONDS + timeout_seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
}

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

# A display of our own, so the test never touches the user's. Xvfb picks a free
# number itself and writes it back, so scripts started together (ctest -j) never
# share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
display_written() { [ -n "$(head -n1 "$work/display" 2>/dev/null)" ]; }
wait_for display_written || { echo "no free display"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
wait_for xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "display $DISPLAY does not answer"; exit 1; }
# The window manager is up once it names itself on the root window. It once
# in a few runs ends at start without a word; a second start then succeeds.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wm_started_or_ended() { wm_running || ! kill -0 "$wm_pid" 2>/dev/null; }
start_wm() {
    openbox >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    pids+=("$wm_pid")
    wait_for wm_started_or_ended && wm_running
}
start_wm || start_wm || start_wm || { echo "openbox did not start: $(cat "$work/openbox.log")"; exit 1; }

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

# The program's visible windows whose name matches the regex, one id a line.
# --all: the window must be the program's AND carry the name (xdotool's default
# takes either).
program_windows() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null; }
has_window() { [ -n "$(program_windows "$1")" ]; }

# wait_window NAME-REGEX -> the window's id on stdout, once the window manager
# has framed it (only then has it its place and can take the focus).
wait_window() {
    wait_for has_window "$1" || return 1
    local id
    id=$(program_windows "$1" | head -n1)
    wait_for framed "$id"
    echo "$id"
}

no_window() { ! has_window "$1"; }
wait_gone() { wait_for no_window "$1"; } # wait_gone NAME-REGEX -> 0 once none is shown

# The window manager has put the window in its frame: its parent is no
# longer the root window.
framed() { xwininfo -tree -id "$1" 2>/dev/null | grep 'Parent window id' | grep -qv 'root window'; }

ended() { ! kill -0 "$1" 2>/dev/null; }
wait_exit() { wait_for ended "$1"; } # wait_exit PID -> 0 once it ended

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# wait_clipboard TEXT -> 0 once the clipboard holds TEXT; prints what it holds
# last, for the failure's detail.
wait_clipboard() {
    local status=0
    wait_for clipboard_is "$1" || status=1
    clipboard
    return $status
}
# Empties the clipboard (xclip owns it, with nothing in it, until another
# program takes it).
clear_clipboard() { printf '' | xclip -selection clipboard; wait_for clipboard_is ''; }

# A clipboard manager (Debian's parcellite, as most desktops run one) in a HOME
# of its own, saving its history there: the text is in the history file once
# the manager has taken it over.
start_clipboard_manager() {
    command -v parcellite >/dev/null || { echo "missing tool: parcellite"; exit 1; }
    manager_home="$work/manager-home"
    mkdir -p "$manager_home/.config/parcellite"
    printf '[rc]\nsave_history=true\n' >"$manager_home/.config/parcellite/parcelliterc"
    HOME="$manager_home" parcellite -n >"$work/parcellite.log" 2>&1 &
    pids+=($!)
}
manager_has() { grep -qF -- "$1" "$manager_home/.local/share/parcellite/history" 2>/dev/null; }
wait_manager_has() { wait_for manager_has "$1"; } # wait_manager_has TEXT

# The screen position of a window's client area (the window manager's frame
# is around it). Sets X and Y.
client_origin() {
    X=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $NF}')
    Y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}')
}

# The X input focus is on the window (Qt gives each top-level window one X
# window, so a focused child widget does not change it).
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The window manager counts the window as the active one: its key bindings
# (Alt+F4) act on that one, and it may learn of a new window after the X input
# focus has gone there.
wm_active() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}')
    [ -n "$active" ] && [ $((active)) -eq "$1" ]
}
focus_window() { # focus_window WINDOW -> 0 once it has the input focus
    xdotool windowactivate "$1" >/dev/null 2>&1
    wait_for focused "$1" && wait_for wm_active "$1"
}

# Keys go through XTEST to the focused window, as a person's would; a
# modifier is held down around the key (Xvfb's keymap does not resolve
# "alt+F4" as one chord).
press() { # press WINDOW [MODIFIER] KEY
    focus_window "$1"
    [ -n "${E2E_DEBUG:-}" ] && echo "press: window $1 focused $(xdotool getwindowfocus 2>&1)"
    if [ $# -eq 3 ]; then
        xdotool keydown "$2" key "$3" keyup "$2"
    else
        xdotool key "$2"
    fi
}

# Alt+F4: the window manager closes the focused window. openbox now and then
# misses the chord pressed soon after a new program's window took the focus
# (1 run in 8 on a busy machine, with the X focus and the manager's active
# window both right, and the program never asked to close). When the window
# has not closed a few seconds later, the chord is pressed once more, as a
# person would, and the test says so.
close_by_alt_f4() { # close_by_alt_f4 WINDOW CONDITION... -> 0 once the condition holds
    local window=$1; shift
    press "$window" Alt_L F4
    timeout_seconds=3 wait_for "$@" && return 0
    echo "note: Alt+F4 not taken at the first press, pressed again"
    press "$window" Alt_L F4
    wait_for "$@"
}

# A click where the pointer has come to rest: the server has moved it before
# the button goes down.
click_at() { # click_at X Y [REPEAT]
    xdotool mousemove --sync "$1" "$2"
    xdotool click --repeat "${3:-1}" --delay 80 1
}

# Where the main window's toolbar controls are, from X and Y (the client
# area's origin, see open_main_window): the toolbar sits below the 3 px bevel
# and 2 px in from its edge; its buttons are 23 px wide, the chooser 226 px.
#   toolbar_x search|chooser|chooser-arrow|about|help|exit|on-top|font|add
#   -> the x of that control's middle (the arrow: 8 px in from the chooser's right)
toolbar_x() {
    local after_chooser=$((X + 2 + 23 + 226)) index
    case "$1" in
        search) echo $((X + 2 + 11)); return ;;
        chooser) echo $((X + 2 + 23 + 113)); return ;;
        chooser-arrow) echo $((after_chooser - 8)); return ;;
        about) index=0 ;; help) index=1 ;; exit) index=2 ;; on-top) index=3 ;;
        font) index=4 ;; add) index=5 ;;
        *) echo "toolbar_x: no control $1" >&2; return 1 ;;
    esac
    echo $((after_chooser + index * 23 + 11))
}
toolbar_y() { echo $((Y + 3 + 13)); } # the middle of the toolbar's buttons

# The main window and the error box both carry the caption "Тальвир"; the
# box comes first when start-up fails.
main_window() { wait_window '^Тальвир$'; }

# Starts the program in DIR and waits for its main window: sets win, X and Y
# (its client area) and view_y, the height of the view's first text line
# (below the bevel, 3 px, and the toolbar, about 28 px).
open_main_window() { # open_main_window DIR
    start_program "$1"
    win=$(main_window); check "main window appears" $? "no window"
    focus_window "$win"
    client_origin "$win"
    view_y=$((Y + 3 + 28 + 12))
}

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

finish() {
    echo "e2e: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

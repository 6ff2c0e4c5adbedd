# Shared by the end-to-end scripts: sourced as
#   source "$(dirname "$0")/lib.sh" "$1"     # $1 is the path to talvir
# It starts a display of our own (Xvfb with openbox), and gives the helpers
# below; the script ends with `finish`, which prints the counts and sets the
# exit code.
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

# A display of our own, so the test never touches the user's. Xvfb picks a free
# number itself and writes it back, so scripts started together (ctest -j) never
# share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "no free display"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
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
        # --all: the window must be the program's AND carry the name (xdotool's
        # default takes either).
        id=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -n1)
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

# Starts the program in DIR and waits for its main window: sets win, X and Y
# (its client area) and view_y, the height of the view's first text line
# (below the bevel, 3 px, and the toolbar, about 28 px).
open_main_window() { # open_main_window DIR
    start_program "$1"
    win=$(main_window); check "main window appears" $? "no window"
    sleep 1
    client_origin "$win"
    view_y=$((Y + 3 + 28 + 12))
}

finish() {
    echo "e2e: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

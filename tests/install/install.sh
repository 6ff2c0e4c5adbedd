#!/usr/bin/env bash
# Installs the build into a temporary prefix as a user would, checks the menu
# entry, starts the installed launcher under Xvfb in an empty HOME (the first
# start fills the data folder from the bundled demo and shows the start-up
# page), and builds the .deb, whose dependencies must be runtime packages only.
#   install.sh BUILD-DIR
build="$(realpath "$1")"
prefix_work=$(mktemp -d)
prefix="$prefix_work/prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix_work/install.log" 2>&1 \
    || { cat "$prefix_work/install.log"; rm -rf "$prefix_work"; exit 1; }

source "$(dirname "$0")/../e2e/lib.sh" "$prefix/bin/talvir"
trap 'cleanup; rm -rf "$prefix_work"' EXIT

# 1. The installed tree.
for file in bin/talvir libexec/talvir/talvir share/talvir/zelmos.txt share/talvir/names.txt \
    share/applications/talvir.desktop share/icons/hicolor/scalable/apps/talvir.svg; do
    [ -e "$prefix/$file" ]; check "installed $file" $? "missing"
done
[ -x "$prefix/bin/talvir" ] && [ -x "$prefix/libexec/talvir/talvir" ]
check "launcher and program are executable" $? "not executable"

# 2. The menu entry.
out=$(desktop-file-validate "$prefix/share/applications/talvir.desktop" 2>&1)
check "desktop-file-validate passes" $? "$out"
grep -qx 'Name=Тальвир' "$prefix/share/applications/talvir.desktop" \
    && grep -qx 'Categories=Office;Dictionary;' "$prefix/share/applications/talvir.desktop"
check "menu entry is named Тальвир under Office and Dictionary" $? "$(cat "$prefix/share/applications/talvir.desktop")"

# 3. First start in an empty HOME, from another folder: the launcher makes the
# data folder, fills it from the demo and starts the program there.
export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/elsewhere"
data="$HOME/.local/share/talvir"
start_program "$work/elsewhere"
win=$(main_window); check "installed program shows its window" $? "no window: $(cat "$work/program.log")"
cmp -s "$data/zelmos.txt" "$prefix/share/talvir/zelmos.txt"
check "data folder seeded from the demo" $? "$(ls -la "$data" 2>&1)"
sleep 1
# The view holds the start-up page: select it all and read the auto-copy.
client_origin "$win"
xdotool mousemove $((X + 200)) $((Y + 120)) click 1
press "$win" Control_L a
sleep 0.5
expected=$(iconv -f WINDOWS-1251 -t UTF-8 "$prefix/share/talvir/zelmos.txt" | tr -d '\r' | head -n 1)
# sed reads the whole text: head would close the pipe early, and xclip, which
# writes in 4 KiB pieces, would die of SIGPIPE and fail the pipeline.
[[ "$(clipboard | sed -n 1p)" == *"$expected"* ]]
check "view shows the start-up page" $? "clipboard starts: '$(clipboard | head -c 80)'"
press "$win" Alt_L F4
wait_exit "$app_pid"; check "program ends" $? "still running"
[ -w "$data/font.dat" ] && grep -q . "$data/font.dat"
check "font.dat written in the user's data folder" $? "$(ls -la "$data")"
[ "$(find "$work/elsewhere" -mindepth 1 | wc -l)" -eq 0 ]
check "nothing written where it was started" $? "$(ls -A "$work/elsewhere")"

# A second start keeps the user's files.
printf 'Arial\r\n14\r\n' >"$data/font.dat"
start_program "$work/elsewhere"
win=$(main_window); check "second start shows its window" $? "no window"
press "$win" Alt_L F4
wait_exit "$app_pid"
[ "$(head -n 2 "$data/font.dat" | tr -d '\r' | tr '\n' ' ')" = "Arial 14 " ]
check "second start keeps the user's font.dat" $? "$(od -c "$data/font.dat" | head -2)"

# 4. The package.
deb_dir="$prefix_work/deb"
mkdir -p "$deb_dir"
(cd "$build" && cpack -G DEB -B "$deb_dir" >"$prefix_work/cpack.log" 2>&1)
deb=$(ls "$deb_dir"/talvir_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ]; check "cpack -G DEB builds talvir_*.deb" $? "$(tail -20 "$prefix_work/cpack.log")"
depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 qt6-qpa-plugins; do
    echo "$depends" | grep -qw "$package"; check "package depends on $package" $? "$depends"
done
! echo "$depends" | grep -q -- '-dev\b'
check "package depends on no -dev package" $? "$depends"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/talvir ./usr/libexec/talvir/talvir ./usr/share/talvir/zelmos.txt \
    ./usr/share/applications/talvir.desktop ./usr/share/icons/hicolor/scalable/apps/talvir.svg; do
    echo "$contents" | grep -q " $file\$"; check "package holds $file" $? "not in the package"
done

finish

#!/usr/bin/env bash
# Installs the build into a temporary prefix as a user would and checks the
# installed tree (menu entry, AppStream metadata, icons, manual page, no
# RUNPATH, Debian's hardening in both binaries); starts the installed launcher under Xvfb in an empty HOME (the
# first start fills the working folder from the bundled demo and shows the
# start-up page; later starts change none of the user's files; a working folder
# that cannot be made is explained in a window); then builds the .deb and checks
# its dependencies and lintian's verdict.
#   install.sh BUILD-DIR
# What is tested is what a package ships: built with Debian's hardening flags
# (-DTALVIR_PACKAGE_BUILDFLAGS=ON). When BUILD-DIR is not, the installed
# targets alone are built so in BUILD-DIR/hardened first (the program and the
# launcher, about a third of a full build; later runs rebuild only what changed).
build="$(realpath "$1")"
if ! grep -q '^TALVIR_PACKAGE_BUILDFLAGS:BOOL=ON' "$build/CMakeCache.txt"; then
    source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
    launcher=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$build/CMakeCache.txt")
    hardened="$build/hardened"
    echo "Building the installed targets with the package's hardening flags in $hardened"
    # The installed targets only: cpack and install then build nothing more.
    { cmake -S "$source_dir" -B "$hardened" -G Ninja -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}" \
          -DTALVIR_PACKAGE_BUILDFLAGS=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
          ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
      && cmake --build "$hardened" --target talvir talvir_launcher talvir_icons talvir_packaging_docs; } \
        >"$build/hardened-build.log" 2>&1 \
        || { tail -30 "$build/hardened-build.log"; echo "FAIL: the hardened build"; exit 1; }
    build="$hardened"
fi
prefix_work=$(mktemp -d)
prefix="$prefix_work/prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix_work/install.log" 2>&1 \
    || { cat "$prefix_work/install.log"; rm -rf "$prefix_work"; exit 1; }

source "$(dirname "$0")/../e2e/lib.sh" "$prefix/bin/talvir"
trap 'cleanup; rm -rf "$prefix_work"' EXIT

# Without its window the rest cannot be driven (xdotool would wait on no
# window): end the program and the test here.
need_window() {
    [ -n "$win" ] && return 0
    kill "$app_pid" 2>/dev/null
    finish
    exit 1
}

id=$(grep -m1 '^TALVIR_DESKTOP_ID' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2)
[ -n "$id" ] || id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$prefix"/share/metainfo/*.metainfo.xml | head -n1)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"

# 1. The installed tree.
for file in bin/talvir libexec/talvir/talvir share/talvir/zelmos.txt share/talvir/names.txt \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/talvir.1.gz \
    share/doc/talvir/copyright share/doc/talvir/changelog.gz share/lintian/overrides/talvir; do
    [ -e "$prefix/$file" ]; check "installed $file" $? "missing"
done
[ -x "$prefix/bin/talvir" ] && [ -x "$prefix/libexec/talvir/talvir" ]
check "launcher and program are executable" $? "not executable"
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    file -b "$png" 2>&1 | grep -q "^PNG image data, $size x $size,"
    check "icon ${size}x${size} is a PNG of that size" $? "$(file -b "$png" 2>&1)"
done
# Every compilation of the build asks for the C library's checking functions,
# optimised (without optimisation the request does nothing).
fortified_build() {
    local commands="$build/compile_commands.json"
    [ -f "$commands" ] || return 1
    ! grep '"command"' "$commands" | grep -v -e '-D_FORTIFY_SOURCE=[23] ' | grep -q . \
        && ! grep '"command"' "$commands" | grep -vE -e ' -O[1-3s] ' | grep -q .
}

# Debian's hardening, read from the binary (the words of hardening-check):
# prints what is missing, nothing when all is in.
hardening_gaps() { # hardening_gaps ELF
    local dynamic symbols
    dynamic=$(readelf -d "$1")
    symbols=$(readelf --dyn-syms -W "$1" | awk '$7 == "UND" {sub(/@.*/, "", $8); print $8}')
    readelf -h "$1" | grep -q 'Type: *DYN' && echo "$dynamic" | grep -q 'FLAGS_1.*PIE' \
        || echo "PIE"
    readelf -l -W "$1" | grep -q GNU_RELRO || echo "read-only relocations"
    echo "$dynamic" | grep -qE 'BIND_NOW|FLAGS_1.* NOW' || echo "bindnow"
    echo "$symbols" | grep -qx '__stack_chk_fail' || echo "stack protector"
    # Fortified: the checking variants of the C library's functions are used.
    # The compiler calls one only where it knows the buffer's size; where every
    # call is into a buffer sized at run time (the program's memcpy calls are
    # all Qt's containers), the binary cannot show it, and the flag in every
    # compilation of the build must. A binary that calls none of the functions
    # there are variants of has nothing to fortify.
    if ! echo "$symbols" | grep -qE '^__[a-z0-9_]+_chk$' \
        && echo "$symbols" | grep -qxE '(mem(cpy|move|set)|str(n?cpy|n?cat)|v?s?n?printf|v?fprintf|read|pread64|realpath|getcwd|fgets|fread|wcs(n?cpy|n?cat))' \
        && ! fortified_build; then
        echo "fortify (_FORTIFY_SOURCE)"
    fi
    echo "$dynamic" | grep -qE 'RPATH|RUNPATH' && echo "RUNPATH"
}
for binary in bin/talvir libexec/talvir/talvir; do
    gaps=$(hardening_gaps "$prefix/$binary")
    [ -z "$gaps" ]; check "$binary: PIE, relro, bindnow, stack protector, fortify, no RUNPATH" $? "missing: $(echo $gaps)"
done

# 2. The menu entry and the AppStream metadata, which name each other.
out=$(desktop-file-validate "$desktop" 2>&1)
check "desktop-file-validate passes" $? "$out"
grep -qx 'Name=Talvir' "$desktop" && grep -qx 'Name\[ru\]=Тальвир' "$desktop" \
    && grep -qx 'Comment\[ru\]=.*' "$desktop" && grep -qx 'Comment=.*' "$desktop" \
    && grep -qx "Icon=$id" "$desktop" && grep -qx 'Categories=Office;Dictionary;' "$desktop"
check "menu entry: English and Russian keys, the id's icon, under Office and Dictionary" $? "$(cat "$desktop")"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
check "appstreamcli validate passes" $? "$out"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    && grep -q "<release version=\"$version\"" "$metainfo" \
    && grep -q '<name xml:lang="ru">Тальвир</name>' "$metainfo" \
    && grep -q '<screenshot type="default">' "$metainfo"
check "metainfo: the menu entry, release $version, Russian name, a screenshot" $? "$(cat "$metainfo")"
zcat "$prefix/share/man/man1/talvir.1.gz" | grep -q "^\.TH TALVIR 1 .*talvir $version"
check "manual page carries version $version" $? "$(zcat "$prefix/share/man/man1/talvir.1.gz" | head -1)"

# One release date, written in three forms: the AppStream release's, the
# changelog's (whose day of the week must be that date's) and the manual page's.
release_date=$(sed -n 's:.*<release version="[^"]*" date="\([0-9-]*\)".*:\1:p' "$metainfo")
changelog_date=$(zcat "$prefix/share/doc/talvir/changelog.gz" | sed -n 's/^ -- .*  \(.*\)$/\1/p' | head -n1)
manual_date=$(zcat "$prefix/share/man/man1/talvir.1.gz" | sed -n 's/^\.TH TALVIR 1 "\([^"]*\)".*/\1/p')
[ -n "$release_date" ] \
    && [ "$changelog_date" = "$(LC_ALL=C date -u -d "$release_date 18:00" +'%a, %d %b %Y %H:%M:%S %z')" ] \
    && [ "$manual_date" = "$(LC_ALL=C date -u -d "$release_date" +'%B %Y')" ]
check "one release date in the metainfo, the changelog and the manual page" $? \
    "metainfo '$release_date', changelog '$changelog_date', manual page '$manual_date'"

# The launcher's options, answered on the terminal without a display, a window
# or a working folder; any other argument is refused with status 2.
launcher_reply() { # launcher_reply ARGS... -> sets reply_out, reply_err, reply_status
    reply_status=0
    reply_out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/no-home" "$prefix/bin/talvir" "$@" \
        2>"$work/launcher.err") || reply_status=$?
    reply_err=$(cat "$work/launcher.err")
}
launcher_reply --version
[ $reply_status -eq 0 ] && [ "$reply_out" = "Тальвир $version" ] && [ -z "$reply_err" ]
check "talvir --version prints the version and exits 0" $? "status $reply_status, out '$reply_out', err '$reply_err'"
launcher_reply --help
[ $reply_status -eq 0 ] && [[ "$reply_out" == "Использование: talvir [--help | --version]"* ]] && [ -z "$reply_err" ]
check "talvir --help prints the help in Russian and exits 0" $? "status $reply_status, out '$reply_out', err '$reply_err'"
for argument in --verbose словарь.txt; do
    launcher_reply "$argument"
    [ $reply_status -eq 2 ] && [ -z "$reply_out" ] && [[ "$reply_err" == *"неизвестный параметр «$argument»"* ]]
    check "talvir $argument is refused with status 2" $? "status $reply_status, out '$reply_out', err '$reply_err'"
done
[ ! -e "$work/no-home" ]; check "the options make no working folder" $? "$(find "$work/no-home" 2>/dev/null | head)"

# 3. First start in an empty HOME, from another folder: the launcher makes the
# working folder, fills it from the demo and starts the program there.
export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/elsewhere"
data="$HOME/.local/share/talvir"
start_program "$work/elsewhere"
win=$(main_window); check "installed program shows its window" $? "no window: $(cat "$work/program.log")"
need_window
cmp -s "$data/zelmos.txt" "$prefix/share/talvir/zelmos.txt"
check "working folder filled from the demo" $? "$(ls -la "$data" 2>&1)"
# The view holds the start-up page: select it all and read the auto-copy.
expected=$(iconv -f WINDOWS-1251 -t UTF-8 "$prefix/share/talvir/zelmos.txt" | tr -d '\r' | head -n 1)
client_origin "$win"
deadline=$((SECONDS + 20))
while [ $SECONDS -lt $deadline ]; do
    xdotool mousemove $((X + 200)) $((Y + 120)) click 1
    press "$win" Control_L a
    # sed reads the whole text: head would close the pipe early, and xclip,
    # which writes in 4 KiB pieces, would die of SIGPIPE and fail the pipeline.
    [[ "$(clipboard | sed -n 1p)" == *"$expected"* ]] && break
done
[[ "$(clipboard | sed -n 1p)" == *"$expected"* ]]
check "view shows the start-up page" $? "clipboard starts: '$(clipboard | head -c 80)'"
press "$win" Alt_L F4
wait_exit "$app_pid"; check "program ends" $? "still running"
[ -w "$data/font.dat" ] && grep -q . "$data/font.dat"
check "font.dat written in the user's working folder" $? "$(ls -la "$data")"
[ "$(find "$work/elsewhere" -mindepth 1 | wc -l)" -eq 0 ]
check "nothing written where it was started" $? "$(ls -A "$work/elsewhere")"

# Later starts change none of the user's files: a deleted dictionary stays
# deleted, a file made read-only stays read-only, the user's font.dat stays.
printf 'Arial\r\n14\r\n' >"$data/font.dat"
rm "$data/computer.txt"
chmod 444 "$data/names.txt"
start_program "$work/elsewhere"
win=$(main_window); check "second start shows its window" $? "no window"
need_window
press "$win" Alt_L F4
wait_exit "$app_pid"
[ "$(head -n 2 "$data/font.dat" | tr -d '\r' | tr '\n' ' ')" = "Arial 14 " ]
check "second start keeps the user's font.dat" $? "$(od -c "$data/font.dat" | head -2)"
[ ! -e "$data/computer.txt" ]; check "a deleted demo file is not brought back" $? "computer.txt is back"
[ "$(stat -c %a "$data/names.txt")" = 444 ]
check "a file the user made read-only stays so" $? "mode $(stat -c %a "$data/names.txt")"

# 4. A working folder that cannot be found or made: the launcher says why in a
# window titled Тальвир, as well as on stderr, and exits with 1.
launcher_failure() { # launcher_failure NAME WORDS ENV-ARGS...
    local name="$1" words="$2"; shift 2
    (cd "$work/elsewhere" && exec env "$@" "$program") >"$work/program.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    local box
    box=$(wait_window '^Тальвир$'); check "$name: a window says why" $? "no window: $(cat "$work/program.log")"
    win="$box"; need_window
    grep -q "$words" "$work/program.log"; check "$name: the reason in Russian" $? "$(cat "$work/program.log")"
    press "$box" Return
    wait_exit "$app_pid"; check "$name: launcher ends" $? "still running"
    wait "$app_pid"; [ $? -eq 1 ]; check "$name: exit status 1" $? "other status"
}
launcher_failure "no HOME" "HOME" -u HOME -u XDG_DATA_HOME
mkdir -p "$work/blocked/.local"
printf 'not a folder' >"$work/blocked/.local/share"
launcher_failure "a file in place of ~/.local/share" "на пути стоит файл" HOME="$work/blocked"
[ "$(cat "$work/blocked/.local/share")" = "not a folder" ]
check "the file in the way is left as it was" $? "changed"
if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$work/readonly/.local/share"
    chmod 555 "$work/readonly/.local/share"
    launcher_failure "a read-only ~/.local/share" "нет прав на запись" HOME="$work/readonly"
    chmod 755 "$work/readonly/.local/share"
fi

# 5. The package.
deb_dir="$prefix_work/deb"
mkdir -p "$deb_dir"
(cd "$build" && cpack -G DEB -B "$deb_dir" >"$prefix_work/cpack.log" 2>&1)
deb=$(ls "$deb_dir"/talvir_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ]; check "cpack -G DEB builds talvir_*.deb" $? "$(tail -20 "$prefix_work/cpack.log")"
depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 qt6-translations-l10n; do
    echo "$depends" | grep -qw -- "$package"; check "package depends on $package" $? "$depends"
done
! echo "$depends" | grep -qw -- qt6-qpa-plugins
check "package does not depend on qt6-qpa-plugins" $? "$depends"
! echo "$depends" | grep -q -- '-dev\b'
check "package depends on no -dev package" $? "$depends"
dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland
check "package recommends qt6-wayland" $? "$(dpkg-deb -f "$deb" Recommends)"
maintainer=$(sed -n 's/^TALVIR_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ]
check "maintainer is the TALVIR_MAINTAINER setting" $? "$(dpkg-deb -f "$deb" Maintainer) / $maintainer"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ]
check "package version is the project's, $version" $? "$(dpkg-deb -f "$deb" Version)"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/talvir ./usr/libexec/talvir/talvir ./usr/share/talvir/zelmos.txt \
    "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" "./usr/share/icons/hicolor/48x48/apps/$id.png" \
    ./usr/share/man/man1/talvir.1.gz ./usr/share/doc/talvir/copyright ./usr/share/doc/talvir/changelog.gz; do
    echo "$contents" | grep -q " $file\$"; check "package holds $file" $? "not in the package"
done

# lintian: no tag of any level (error, warning, information, pedantic,
# experimental) unless overridden, and every override gives its reason in a
# comment right above it.
if command -v lintian >/dev/null; then
    lintian -I -E --pedantic --show-overrides --tag-display-limit 0 "$deb" >"$prefix_work/lintian.log" 2>&1
    echo "lintian:"; sed 's/^/  /' "$prefix_work/lintian.log"
    ! grep -E '^[EWIPX]: ' "$prefix_work/lintian.log"
    check "lintian reports no tag that is not overridden" $? "see above"
    unexplained=$(awk '/^[[:space:]]*$/ {reason = 0; next}
                       /^#/ {reason = 1; next}
                       !reason {print} {reason = 0}' "$prefix/share/lintian/overrides/talvir")
    [ -z "$unexplained" ]; check "every lintian override gives its reason" $? "$unexplained"
    ! grep -E '^I: .* hardening-' "$prefix_work/lintian.log"
    check "lintian finds no hardening gap" $? "see above"
else
    check "lintian is installed" 1 "apt-get install lintian"
fi

finish

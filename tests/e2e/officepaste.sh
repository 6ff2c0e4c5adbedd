#!/usr/bin/env bash
# A styled table copied from the view keeps its cells, its bold and its
# Cyrillic in LibreOffice: the program's clipboard offers text, HTML and RTF;
# each formatted form, taken from the clipboard as a pasting program takes it,
# is opened by Writer and by Calc (soffice --headless, the import filters
# their paste uses), and the cells they read are compared.
#   officepaste.sh PATH-TO-talvir
source "$(dirname "$0")/lib.sh" "$1"
command -v soffice >/dev/null || { echo "missing tool: soffice (libreoffice-writer-nogui, libreoffice-calc-nogui)"; exit 1; }

dir="$work/office"; fixture "$dir"
printf 'A\r\n' >"$dir/names.txt"
printf 'table.rtf\r\n' >"$dir/files.txt"
{ printf '%s' '{\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fswiss\fcharset204 Arial;}}{\colortbl;\red200\green0\blue0;}\f0\fs24 '
  cp1251 'Словарь\par \trowd\cellx2000\cellx5000\pard\intbl {\b Слово}\cell {\b Значение}\cell\row '
  cp1251 '\trowd\cellx2000\cellx5000\pard\intbl {\b кот}\cell {\cf1 cat}\cell\row\pard конец\par}'; } >"$dir/table.rtf"

open_main_window "$dir"
# The section's name pasted into the chooser shows its file.
click_at $((X + 2 + 23 + 100)) $((Y + 3 + 13))
press "$win" Control_L a
printf 'A' | xclip -selection clipboard
wait_clipboard "A" >/dev/null
xdotool keydown Control_L key v keyup Control_L
# The whole text selected in the view is copied at once.
expected_text=$(printf 'Словарь\nСлово\tЗначение\nкот\tcat\nконец')
deadline=$((SECONDS + 30))
until [ "$(clipboard)" = "$expected_text" ] || [ $SECONDS -ge $deadline ]; do
    click_at $((X + 100)) "$view_y"
    press "$win" Control_L a
done
[ "$(clipboard)" = "$expected_text" ]; check "the table's text is on the clipboard" $? "clipboard: '$(clipboard)'"

targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)
for target in text/plain text/html text/rtf application/rtf; do
    echo "$targets" | grep -qx "$target"; check "the clipboard offers $target" $? "$(echo $targets)"
done
xclip -o -selection clipboard -t text/rtf >"$work/copy.rtf" 2>/dev/null
xclip -o -selection clipboard -t application/rtf >"$work/copy-application.rtf" 2>/dev/null
xclip -o -selection clipboard -t text/html >"$work/copy.html" 2>/dev/null
head -c 30 "$work/copy.rtf" | grep -q '^{\\rtf1\\ansi\\ansicpg1251'
check "the RTF form is Windows-1251 RTF" $? "$(head -c 80 "$work/copy.rtf")"
cmp -s "$work/copy.rtf" "$work/copy-application.rtf"
check "text/rtf and application/rtf are the same RTF" $? "they differ"
close_by_alt_f4 "$win" ended "$app_pid"; check "program ends" $? "still running"

# What each office program reads from each form: the table's rows, cells
# separated by " | ", a bold cell marked "*".
expected_cells=$(printf 'Слово* | Значение*\nкот* | cat')
export HOME="$work/office-home"   # LibreOffice's profile, made anew
opened() { # opened FORM-FILE FILTER EXTENSION -> the cells LibreOffice read
    local out="$work/opened-$3-$(basename "$1")"
    mkdir -p "$out"
    timeout 120 soffice --headless --infilter="$2" --convert-to "$3" --outdir "$out" "$1" >"$out/log" 2>&1
    python3 "$(dirname "$0")/odfcells.py" "$out/$(basename "${1%.*}").$3" 2>>"$out/log"
}
for case in "copy.rtf|Rich Text Format|fodt|Writer from RTF" \
            "copy.html|HTML (StarWriter)|fodt|Writer from HTML" \
            "copy.rtf|Rich Text Format (StarCalc)|fods|Calc from RTF" \
            "copy.html|HTML (StarCalc)|fods|Calc from HTML"; do
    IFS='|' read -r form filter extension name <<<"$case"
    cells=$(opened "$work/$form" "$filter" "$extension")
    [ "$(echo "$cells" | grep '|')" = "$expected_cells" ]
    check "$name: the cells, their bold and their Cyrillic" $? "read: '$cells'"
done

finish

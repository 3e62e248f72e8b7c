#!/usr/bin/env bash
# The desktop entries and their icons: every entry validates, starts a
# program the build makes with --desktop (so that drive C is never the
# launcher's current directory), and names an icon drawn at 32, 48, 128 and
# 256 pixels as an indexed PNG of at most 16 colours, and as an SVG that
# renders.
# Usage: desktop.sh BUILD_DIR SOURCE_DIR
. "$(dirname "$0")/common.sh"
build=$(absolute "$1") source=$(absolute "$2")

# The number of palette entries of an indexed PNG (its PLTE chunk's length
# divided by three), or nothing when it has none.
palette_size() {
  od -A n -t x1 -v "$1" | tr -d ' \n' | grep -o '........504c5445' | head -n 1 | cut -c1-8 |
    while read -r hex; do echo $((16#$hex / 3)); done
}

entries=("$source"/data/*.desktop)
[ -e "${entries[0]}" ] || fail "no desktop entries in data/"
for entry in "${entries[@]}"; do
  name=$(basename "$entry")
  expect "desktop-file-validate $name" desktop-file-validate "$entry"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  program=${exec_line%% *}
  [ -x "$build/$program" ] || fail "$name starts $program, which the build does not make"
  contains "$name's Exec" "$exec_line" "--desktop"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for size in 32 48 128 256; do
    png="$build/icons/hicolor/${size}x${size}/apps/$icon.png"
    if [ ! -f "$png" ]; then
      fail "$name: no icon $png"
      continue
    fi
    contains "$png" "$(file -b "$png")" "PNG image data, $size x $size, 8-bit colormap"
    colours=$(palette_size "$png")
    [ -n "$colours" ] && [ "$colours" -le 16 ] || fail "$png has ${colours:-no} palette colours, not 1 to 16"
  done
  svg="$build/icons/hicolor/scalable/apps/$icon.svg"
  expect "$svg renders" rsvg-convert -w 128 -h 128 -o "$scratch/$icon.png" "$svg"
  contains "$svg rendered" "$(file -b "$scratch/$icon.png")" "PNG image data, 128 x 128"
done
finish

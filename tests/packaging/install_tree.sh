#!/usr/bin/env bash
# The installation: `cmake --install` under a prefix in a scratch DESTDIR
# puts the programs, their data, the manual pages, the desktop entry and
# icons and libhlsdac in their places and nothing of the tests; the
# programs run from there and find their files from their own place, also
# after the whole prefix is moved; a C program builds against libhlsdac with
# pkg-config and runs; tools/uninstall removes every file again.
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR
. "$(dirname "$0")/common.sh"
build=$(absolute "$1") source=$(absolute "$2")
prefix=/opt/reelsmith-test
stage="$scratch/stage"
root="$stage$prefix"

expect "install" env DESTDIR="$stage" cmake --install "$build" --prefix "$prefix"

for file in bin/tinta bin/reelsmith-install bin/reelsmith-pc bin/frames bin/tinta-palette bin/hlsdac \
    share/reelsmith/BESTHUES share/reelsmith/sample/SHOT_000.SNP share/reelsmith/sample/SHOT_026.SNP \
    lib/reelsmith/dist/DISK1/TINTA.EXE lib/reelsmith/dist/DISK2 \
    lib/reelsmith/dist/DISK1.IMG lib/reelsmith/dist/DISK2.IMG \
    share/man/man1/tinta.1.gz share/man/man1/reelsmith-install.1.gz share/man/man1/reelsmith-pc.1.gz \
    share/man/man1/frames.1.gz share/man/man1/tinta-palette.1.gz share/man/man1/hlsdac.1.gz \
    share/man/man5/reelsmith-library.5.gz \
    share/applications/reelsmith-tinta.desktop share/applications/reelsmith-pc.desktop \
    share/icons/hicolor/32x32/apps/reelsmith-tinta.png share/icons/hicolor/48x48/apps/reelsmith-tinta.png \
    share/icons/hicolor/128x128/apps/reelsmith-tinta.png share/icons/hicolor/scalable/apps/reelsmith-tinta.svg \
    share/icons/hicolor/32x32/apps/reelsmith-pc.png share/icons/hicolor/48x48/apps/reelsmith-pc.png \
    share/icons/hicolor/128x128/apps/reelsmith-pc.png share/icons/hicolor/scalable/apps/reelsmith-pc.svg \
    lib/libhlsdac.a lib/pkgconfig/hlsdac.pc include/hlsdac.h include/hlsdac_vga.h \
    share/doc/reelsmith/copyright share/doc/reelsmith/changelog.gz; do
  [ -e "$root/$file" ] || fail "not installed: $file"
done
cmp -s "$root/share/reelsmith/BESTHUES" "$source/data/BESTHUES" || fail "the installed BESTHUES differs"
# Only the programs a user runs: no tests, test programs, benchmarks or
# build tools.
none "installed besides the programs" \
  "$(ls "$root/bin" | grep -vxE 'tinta|reelsmith-install|reelsmith-pc|frames|tinta-palette|hlsdac')"
none "tests or tools installed" "$(find "$root" \( -name 'test_*' -o -name benchmarks -o -name keybeep \
  -o -name dist_disks -o -name make_icon -o -name '*.cpp' \))"

# The programs run from the prefix, far from the build and the sources.
work="$scratch/work"
mkdir -p "$work"
cd "$work"
run_installed() {
  local top=$1
  expect "tinta --version from $top" "$top/bin/tinta" --version
  # TINTA from the desktop: drive C in the user's data directory with the
  # sample library, whatever directory the launcher left it in.
  expect "tinta --desktop" env XDG_DATA_HOME="$scratch/data-$2" "$top/bin/tinta" --desktop --headless \
    --type 'RBESTHUES<Enter><Enter>q' --trace "$scratch/trace-$2"
  cmp -s "$scratch/data-$2/reelsmith/BESTHUES" "$source/data/BESTHUES" || fail "no BESTHUES copied for $2"
  grep -q '"op":"open","name":"BESTHUES"' "$scratch/trace-$2" || fail "TINTA did not open BESTHUES ($2)"
  # INSTALL from the desktop: the shipped disks in drive A, drive C the
  # user's.
  expect "reelsmith-install --desktop" env XDG_DATA_HOME="$scratch/data-$2" "$top/bin/reelsmith-install" \
    --desktop --headless --type '2<Enter><Enter><Enter>yx' --screen "$scratch/screen-$2"
  grep -q "INSTALL complete" "$scratch/screen-$2" || fail "INSTALL did not complete ($2)"
  [ -f "$scratch/data-$2/reelsmith/RV/TINTA.EXE" ] || fail "INSTALL copied no TINTA.EXE ($2)"
  # The PC from the desktop: the shipped disks in drive A, the same drive C
  # as TINTA's; INSTALL from disk 1 puts the product there.
  expect "reelsmith-pc --desktop" env XDG_DATA_HOME="$scratch/pc-data-$2" "$top/bin/reelsmith-pc" \
    --desktop --headless --type 'a:<Enter>install<Enter>2<Enter><Enter><Enter>yxc:<Enter>dir \rv<Enter>exit<Enter>' \
    --screen "$scratch/pc-screen-$2"
  grep -q "TINTA    EXE" "$scratch/pc-screen-$2" || fail "the PC's INSTALL left no TINTA.EXE in C:\\RV ($2)"
  [ -f "$scratch/pc-data-$2/reelsmith/RV/TINTA.EXE" ] || fail "the PC installed no TINTA.EXE in drive C ($2)"
  expect "frames info of the sample" "$top/bin/frames" info "$top/share/reelsmith/sample/SHOT_000.SNP"
  expect "tinta-palette check" "$top/bin/tinta-palette" check "$top/share/reelsmith/BESTHUES"
  out=$("$top/bin/hlsdac" 1.0 0.0 1.0 1.0 3 0 7)
  [ "$out" = $'result 0\n0 0 0 63\n7 62 63 0\n14 0 0 62' ] || fail "hlsdac from $2 gave: $out"
  # A C program linked against the installed library with pkg-config.
  cat >"$scratch/colours.c" <<'C'
#include <stdio.h>
#include <hlsdac.h>
#include <hlsdac_vga.h>
int main(void) {
  int16_t r, g, b;
  int16_t before = hlsdac(0.5f, 0.0f, 0.0f, 0.5f, 1, 1, 1);
  int16_t mode = hlsdac_set_video_mode(18);
  int16_t result = hlsdac(0.5f, 0.0f, 0.0f, 0.5f, 1, 1, 1);
  hlsdac_read_colour_register(1, &r, &g, &b);
  printf("%d %d %d: %d %d %d\n", before, mode, result, r, g, b);
  return 0;
}
C
  flags=$(PKG_CONFIG_PATH="$top/lib/pkgconfig" pkg-config --cflags --libs hlsdac) || fail "pkg-config ($2)"
  expect "cc against libhlsdac ($2)" cc -std=c99 -Wall -Werror "$scratch/colours.c" $flags -o "$scratch/colours"
  out=$("$scratch/colours")
  [ "$out" = "1 18 0: 15 15 31" ] || fail "the C program ($2) gave: $out"
}
run_installed "$root" installed
# Moved elsewhere, the prefix still works: nothing points back to where it
# was installed.
mv "$stage" "$scratch/moved"
run_installed "$scratch/moved$prefix" moved
mv "$scratch/moved" "$stage"

# Uninstalling leaves only the directories that others share.
cd "$scratch"
expect "uninstall" "$source/tools/uninstall" "$build" "$stage" "$prefix"
none "left after uninstall" "$(find "$stage" -type f -o -type l)"
for own in share/reelsmith lib/reelsmith share/doc/reelsmith; do
  [ ! -e "$root/$own" ] || fail "$own left after uninstall"
done
# A file of the user's in the data directory stays, and so does the directory.
expect "install again" env DESTDIR="$stage" cmake --install "$build" --prefix "$prefix"
echo mine >"$root/share/reelsmith/MINE"
expect "uninstall again" "$source/tools/uninstall" "$build" "$stage" "$prefix"
[ "$(find "$stage" -type f)" = "$root/share/reelsmith/MINE" ] || fail "uninstall touched a file of the user's"
finish

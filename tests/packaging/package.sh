#!/usr/bin/env bash
# The Debian package: CPack builds it from the built tree into a scratch
# directory; its control file depends on the font's package and on the
# shared libraries the programs link, which apt finds for an empty system;
# unpacked with dpkg -x into a scratch root, its programs run from there
# with no source or build tree in their reach, its manual pages render
# clean and its desktop entries validate; and lintian finds no error or
# warning in it.
# Usage: package.sh BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
build=$(absolute "$1") source=$(absolute "$2") version=$3

expect "cpack" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package"
deb=$(ls "$scratch"/package/reelsmith_"$version"_*.deb 2>/dev/null)
if [ ! -f "$deb" ]; then
  fail "no package reelsmith_${version}_ARCH.deb in $(ls "$scratch/package")"
  finish
fi

control=$(dpkg-deb --field "$deb" Package Version Depends Recommends)
for words in "Package: reelsmith" "Version: $version" console-data libsdl2 libpng libc6 libstdc++ \
    "Recommends: mtools"; do
  contains "the control file" "$control" "$words"
done

# On a system with nothing installed, apt finds every dependency in the
# archive it knows (a simulation: nothing is installed). Without package
# lists there is nothing to ask.
if apt-cache show libc6 >/dev/null 2>&1; then
  : >"$scratch/empty-status"
  expect "apt install of the package on an empty system (simulated)" \
    apt-get -s -o Dir::State::status="$scratch/empty-status" install "$deb"
else
  echo "apt has no package lists: the package's dependencies are not looked up"
fi

root="$scratch/root"
expect "dpkg -x" dpkg -x "$deb" "$root"
# Nothing in the package names the tree it was built in.
none "files naming the build or source tree" \
  "$(grep -rlF -e "$build" -e "$source" "$root" 2>/dev/null)"
none "unstripped programs" "$(file "$root"/usr/bin/* | grep -v ', stripped')"

# The programs run from the unpacked root in a directory of their own,
# finding their files from where they are.
work="$scratch/work"
mkdir -p "$work"
cd "$work"
bin="$root/usr/bin"
for program in tinta reelsmith-install reelsmith-pc frames tinta-palette hlsdac; do
  expect "$program --version" "$bin/$program" --version
done
expect "tinta --desktop" env XDG_DATA_HOME="$scratch/data" "$bin/tinta" --desktop --headless \
  --type 'RBESTHUES<Enter><Enter>q' --trace "$scratch/trace"
cmp -s "$scratch/data/reelsmith/BESTHUES" "$source/data/BESTHUES" || fail "tinta --desktop copied no BESTHUES"
expect "reelsmith-install" "$bin/reelsmith-install" --headless --drive C="$work" \
  --drive A="$root/usr/lib/reelsmith/dist/DISK1,$root/usr/lib/reelsmith/dist/DISK2" \
  --type '1<Enter><Enter><Enter>yx<disk A>x<Enter>' --screen "$scratch/screen"
grep -q "INSTALL complete" "$scratch/screen" || fail "INSTALL did not complete: $(cat "$scratch/screen")"
[ -f "$work/RV/SAMPLE/SHOT_026.SNP" ] || fail "INSTALL copied no sample frames from disk 2"
# The PC at its prompt with the packaged floppy images in drive A: INSTALL
# from them, then the editor in the installed directory.
pc_c="$scratch/pc-c"
mkdir -p "$pc_c"
dist="$root/usr/lib/reelsmith/dist"
expect "reelsmith-pc" "$bin/reelsmith-pc" --headless --drive C="$pc_c" --drive A="$dist/DISK1.IMG,$dist/DISK2.IMG" \
  --type 'a:<Enter>install<Enter>1<Enter><Enter><Enter>yx<disk A>xx' \
  --type 'cd \rv<Enter>tinta<Enter>qexit<Enter>' --trace "$scratch/pc-trace"
[ -f "$pc_c/RV/SAMPLE/SHOT_026.SNP" ] || fail "the PC's INSTALL copied no sample frames from the image of disk 2"
grep -q '"ev":"mode","mode":18' "$scratch/pc-trace" || fail "TINTA did not start at the PC's prompt"
expect "frames show" "$bin/frames" show "$root/usr/share/reelsmith/sample/SHOT_000.SNP" --headless \
  --type '<shot shot.png>q'
[ -s "$work/shot.png" ] || fail "frames show took no shot"
expect "tinta-palette list" "$bin/tinta-palette" list "$root/usr/share/reelsmith/BESTHUES"
expect "hlsdac" "$bin/hlsdac" 0.5 0 0.929 0.5 14 1 1

for page in "$root"/usr/share/man/man*/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  none "$page renders with warnings" "$warnings"
done
for entry in "$root"/usr/share/applications/*.desktop; do
  expect "desktop-file-validate $entry" desktop-file-validate "$entry"
done

lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
# Errors and warnings fail; each tag the package must have is explained in
# data/lintian-overrides.
none "lintian errors and warnings" "$(printf '%s\n' "$lintian_out" | grep '^[EW]:')"
[ -z "$lintian_out" ] || printf 'lintian:\n%s\n' "$lintian_out"
finish

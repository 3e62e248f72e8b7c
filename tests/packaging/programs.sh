#!/usr/bin/env bash
# Every program a user runs: --version gives the build's version line,
# --help begins with a line saying what the program is, fits 80 columns and
# names the window's keys where there is a window, and the manual page
# renders without a warning at 80 columns and names every option --help
# names (so that a new option cannot be left out of the page).
# Usage: programs.sh BUILD_DIR VERSION PROGRAM...
. "$(dirname "$0")/common.sh"
build=$1 version=$2
shift 2

# Options the help of each program names, one a line.
options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }

for program in "$@"; do
  path="$build/$program"
  version_line=$("$path" --version 2>&1) || fail "$program --version: status $?"
  case "$version_line" in
    "$program (Reelsmith) $version" | "$program (Reelsmith) $version, commit "*) ;;
    *) fail "$program --version: \"$version_line\"" ;;
  esac

  help=$("$path" --help 2>&1) || fail "$program --help: status $?"
  first=$(printf '%s\n' "$help" | head -n 1)
  case "$first" in
    "" | usage* | Usage*) fail "$program --help begins with \"$first\", not with what the program is" ;;
  esac
  printf '%s\n' "$help" | grep -qi '^usage: ' || fail "$program --help has no usage line"
  wide=$(printf '%s\n' "$help" | awk 'length > 80')
  [ -z "$wide" ] || fail "$program --help has lines over 80 columns: $wide"

  # The texts of the program's commands, for the check against the page.
  all_help=$help
  case "$program" in
    frames) all_help+=$'\n'$("$path" call --machine-help) ;;
    tinta-palette)
      for command in list check export import preview; do
        all_help+=$'\n'$("$path" "$command" --help)
      done ;;
  esac
  # The window's keys; the frame tool has no floppy drive to change.
  case "$program" in
    tinta | reelsmith-install | reelsmith-pc) keys=("Alt+Enter" "Ctrl+F4" "Ctrl+F5" "Ctrl+F6" "closing the window") ;;
    frames) keys=("Alt+Enter" "Ctrl+F5" "Ctrl+F6" "closing the window") ;;
    *) keys=() ;;
  esac
  for key in "${keys[@]}"; do contains "$program --help" "$help" "$key"; done

  page="$build/man/$program.1"
  if [ ! -f "$page" ]; then
    fail "$program has no manual page $page"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt")
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  text=$(cat "$scratch/page.txt")
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -qx "$section" || fail "$page has no section $section"
  done
  while IFS= read -r option; do
    contains "$program(1), the option of --help" "$text" "$option"
  done < <(printf '%s\n' "$all_help" | options_of)
done

# The palette library file format.
for page in "$build"/man/*.5; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done
[ -f "$build/man/reelsmith-library.5" ] || fail "no reelsmith-library(5)"
finish

# Shared pieces of the packaging tests (sourced): a scratch directory
# removed at the end, failures counted and reported, programs run with
# their output kept for the messages.
set -u
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect DESCRIPTION COMMAND...: the command succeeds.
expect() {
  local what=$1
  shift
  local status=0
  "$@" >"$scratch/.out" 2>"$scratch/.err" || status=$?
  if [ "$status" -ne 0 ]; then
    fail "$what: $* ended with status $status"
    cat "$scratch/.out" "$scratch/.err" | head -n 20 | sed 's/^/    /' >&2
  fi
}

# contains DESCRIPTION TEXT WORDS: TEXT holds WORDS.
contains() {
  case "$2" in
    *"$3"*) ;;
    *) fail "$1: \"$3\" not in:"; printf '%s\n' "$2" | head -n 12 | sed 's/^/    /' >&2 ;;
  esac
}

# absolute PATH: PATH from the directory the test started in.
absolute() { (cd "$1" && pwd); }

# none DESCRIPTION TEXT: TEXT is empty.
none() {
  [ -z "$2" ] || { fail "$1:"; printf '%s\n' "$2" | head -n 12 | sed 's/^/    /' >&2; }
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "all passed"
}

#!/usr/bin/env bash
# gui_lib_test.sh: the ending that every GUI test script shares: the exit code,
# the FAIL lines and the cleanup steps in their order, on a stand-in build
# folder (no Wine, no program).
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/tests/gui"
printf '#!/bin/sh\nexit 0\n' >"$work/build/wine-run.sh"
chmod +x "$work/build/wine-run.sh"
: >"$work/build/tests/gui/win_probe.exe"

# run_case BODY: runs a test script made of the shared start, cleanup steps
# that say when they run, and BODY; prints its output and then its exit code.
run_case() {
  cat >"$work/case.sh" <<SCRIPT
set -u
. "$here/gui_lib.sh"
gui_test_start "$work/build"
gui_cleanup_first() { echo first; }
gui_cleanup_last() { echo last; }
$1
SCRIPT
  bash "$work/case.sh" 2>&1
  echo "exit $?"
}

failures=0
check() {
  local name=$1 body=$2 expected=$3 seen
  seen=$(run_case "$body")
  if [ "$seen" != "$expected" ]; then
    echo "FAIL: $name: expected"
    printf '%s\n' "$expected" | sed 's/^/  /'
    echo "seen"
    printf '%s\n' "$seen" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

nl=$'\n'
check "a pass" 'echo body' "body${nl}first${nl}last${nl}exit 0"
check "a failure goes on to the end" 'fail "no window"; echo more' \
  "FAIL: no window${nl}more${nl}first${nl}last${nl}exit 1"
check "a failure then a stop" 'fail "no window"; exit 1' "FAIL: no window${nl}first${nl}last${nl}exit 1"
check "an exit without a FAIL line" 'exit 1' "first${nl}last${nl}exit 1"
check "a skip" 'exit 77' "first${nl}last${nl}exit 77"
check "a skip after a failure" 'fail x; exit 77' "FAIL: x${nl}first${nl}last${nl}exit 1"
check "an unset name" 'echo "$nothing"' "$work/case.sh: line 6: nothing: unbound variable${nl}first${nl}last${nl}exit 1"
check "killed" 'kill -TERM $$; echo not here' "first${nl}last${nl}exit 1"
check "a cleanup step that fails" 'gui_cleanup_last() { failures=$((failures + 1)); }' "first${nl}exit 1"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]

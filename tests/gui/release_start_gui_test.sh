#!/usr/bin/env bash
# release_start_gui_test.sh BUILD_DIR RELEASE_DIR
# The release build's program (cmake --preset release): stripped, its symbols
# in mnqctl.exe.debug which it names, and it starts: its main window comes up
# under Wine and the API answers. Skipped (77) when RELEASE_DIR holds no
# program; the test command builds it before this tier runs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"
release=$2
objdump=x86_64-w64-mingw32-objdump

if [ ! -f "$release/mnqctl.exe" ]; then
  echo "no $release/mnqctl.exe: cmake --preset release && cmake --build --preset release"
  exit 77
fi

sections=$("$objdump" -h "$release/mnqctl.exe")
grep -q '\.debug_' <<<"$sections" && fail "mnqctl.exe still holds debug sections"
"$objdump" -s -j .gnu_debuglink "$release/mnqctl.exe" | grep -q 'mnqctl.exe.debu' ||
  fail "mnqctl.exe names no mnqctl.exe.debug"
"$objdump" -h "$release/mnqctl.exe.debug" 2>/dev/null | grep -q '\.debug_info' ||
  fail "mnqctl.exe.debug holds no symbols"
echo "release mnqctl.exe: $(stat -c %s "$release/mnqctl.exe") bytes, mnqctl.exe.debug: $(stat -c %s "$release/mnqctl.exe.debug" 2>/dev/null) bytes"

gui_prepare_run release_start ""
cp "$release/mnqctl.exe" "$gui_run/mnqctl.exe"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=$((failures + 1)); exit 1; }
gui_wait_for 30 curl -s --max-time 2 -o /dev/null "$api/" || fail "the API never answered"
status_line=$(curl -s -i --max-time 30 "$api/help" | head -1 | tr -d '\r')
[ "$status_line" = "HTTP/1.1 200" ] || fail "/help status line: $status_line"
reply=$(curl -s --max-time 30 "$api/api?method=startType&type=3" | iconv -f GBK -t UTF-8)
[ "$reply" = "1|调用成功" ] || fail "startType replied: $reply"
echo "release program: window up and API answering after $SECONDS s"

#!/usr/bin/env bash
# package_viewer_gui_test.sh BUILD_DIR
# The package viewer on the real program with the lab's three MEmu instances,
# all ticked: MEmu and MEmu_2 have devices that report a focused component,
# MEmu_1's device simulator has been stopped. Read from outside: the layout,
# one line per answering instance in list order and none for MEmu_1, and a
# later activation that asks no device again.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

# Ids and messages of the program (shell/command_ids.h) and of the window.
cmd_view_package=1023
id_lines=101
wm_activate=6
wa_active=1
wm_close=16
window="查看包名"
shots="$gui_build/tests/gui/package_viewer_shots"

checks() { gui_probe list "$caption" 2>/dev/null | cut -f1 | tr -d '\n'; }
checks_are() { [ "$(checks)" = "$1" ]; }
lines_text() { gui_probe text "$window" "$id_lines" 2>/dev/null; }
filled() { [ -n "$(lines_text)" ] && [ "$(lines_text)" != '""' ]; }
window_gone() { [ -z "$(gui_probe find "$window" 2>/dev/null)" ]; }
not_listening() { ! gui_lab_tool devsimctl 21513 listening >/dev/null 2>&1; }
queries() {
  gui_lab_tool devsimctl "$1" log | tr -d '\r' | tr '\t' ' ' | grep -c '^shell dumpsys activity$'
}

gui_prepare_run package_viewer ""
gui_crlf '[mnq]' mnqDefault=xy startType=0 >"$gui_settings"
mkdir -p "$gui_run/adb" "$shots"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"

# MEmu_1's device answers once, then its simulator is stopped.
gui_start_devsim 21513 || { failures=1; exit 1; }
gui_stop_devsim
gui_wait_for 30 not_listening || fail "the stopped device simulator still answers"
gui_start_devsim 21503 21523 || { failures=1; exit 1; }
gui_lab_tool devsimctl 21503 focused pkg.one/.Main || fail "focused not set"
gui_lab_tool devsimctl 21523 focused com.two.app/.ui.Home || fail "focused not set"

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for row in 0 1 2; do gui_probe check "$caption" "$row" 1 >/dev/null || fail "row $row not ticked"; done
gui_wait_for 10 checks_are 111 || fail "ticks: $(checks), expected 111"

gui_probe command "$caption" "$cmd_view_package" >/dev/null || fail "popup command not posted"
gui_wait_window "$window" 30 || { failures=$((failures + 1)); exit 1; }
# The window answers once every ticked instance has been asked.
gui_wait_for 60 filled || fail "the text box stayed empty"
expected=$(grep -v '^#' "$here/expected_package_window.txt")
actual=$(printf 'rect %s\n%s' "$(gui_probe rect "$window")" "$(gui_probe dump "$window")")
if [ "$actual" != "$expected" ]; then
  fail "$window differs from expected_package_window.txt (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
fi
want='"MEmu\t逍遥多开0\tpkg.one/.Main\r\nMEmu_2\t逍遥多开2\tcom.two.app/.ui.Home\r\n"'
[ "$(lines_text)" = "$want" ] || fail "the text box reads $(lines_text)"
gui_screenshot "$shots/package_window.png" || fail "no screenshot of the window"
echo "screenshot of the package viewer: $shots/package_window.png"

# Activated again, then closed: no device is asked a second time.
gui_probe post "$window" "$wm_activate" "$wa_active" 0 >/dev/null || fail "WM_ACTIVATE not posted"
gui_probe post "$window" "$wm_close" 0 0 >/dev/null
gui_wait_for 30 window_gone || fail "$window did not close"
for port in 21503 21523; do
  n=$(queries "$port")
  [ "$n" = 1 ] || fail "device $port was asked $n time(s)"
done
echo "$failures failure(s)"

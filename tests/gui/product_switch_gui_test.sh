#!/usr/bin/env bash
# product_switch_gui_test.sh BUILD_DIR
# Product switches from the menu with 100 lab MEmu instances, whose list cycle
# runs the MEmu tool once per instance (tens of seconds a cycle): the window
# must keep answering messages throughout, from the click on "雷电模拟器"
# while a MEmu cycle is under way until the click on "逍遥模拟器" has brought
# every MEmu row back with its state. Prints the slowest answer.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

count=100
limit_ms=60000  # a ping that waits this long counts as no answer
slowest_allowed=2000
pinger=""
stop_file=""
gui_cleanup_first() {
  [ -n "$stop_file" ] && rm -f "$stop_file"
  [ -n "$pinger" ] && wait "$pinger"
}
gui_cleanup_last() { gui_lab_setup || failures=$((failures + 1)); }

# The product items' command ids (shell/command_ids.h). Posted by id, as a
# menu read would itself wait for a window that does not answer.
cmd_ldplayer=1001
cmd_memu=1003
last="MEmu_$((count - 1))"
probed=$'\t(已关机|开机中)\t'

gui_lab_setup --ld 0 --memu "$count" --nox 0 || { failures=1; exit 1; }
gui_prepare_run product_switch $'[mnq]\r\nmnqDefault=xy\r\n'
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" "$last" "$probed" 300 >/dev/null || { fail "the $count MEmu rows never showed their state"; exit 1; }

stop_file="$gui_run/pinging"
: >"$stop_file"
timeout -k 5 900 "$gui_wine" "$gui_probe_exe" pings "$caption" "$limit_ms" "$(gui_winpath "$stop_file")" \
  >"$gui_run/pings.out" 2>"$gui_run/pings.err" </dev/null &
pinger=$!
gui_wait_for 60 test -e "$stop_file.started" || { fail "the pings never began"; exit 1; }

list_empty() { [ -z "$(gui_probe list "$caption" 2>/dev/null)" ]; }
# The monitor's MEmu cycle is under way now: the switch to LDPlayer (no
# instances) must not wait for it on the UI thread.
gui_probe command "$caption" "$cmd_ldplayer" >/dev/null || fail "command 雷电模拟器 not posted"
gui_wait_for 300 list_empty || fail "the MEmu rows never went after the switch to LDPlayer"
gui_probe command "$caption" "$cmd_memu" >/dev/null || fail "command 逍遥模拟器 not posted"
gui_wait_row "$caption" "$last" "$probed" 300 >/dev/null || fail "the MEmu rows never came back with their state"

rm -f "$stop_file"
wait "$pinger"
pinged=$?
pinger=""
read -r sent slowest <"$gui_run/pings.out" || { sent=0; slowest=""; }
echo "window answers during the switches: ${sent} pings, the slowest ${slowest} ms"
[ "$pinged" -eq 0 ] || fail "a ping got no answer within ${limit_ms} ms: $(cat "$gui_run/pings.err")"
[ -n "$slowest" ] && [ "$slowest" -le "$slowest_allowed" ] || fail "the slowest answer took ${slowest} ms"
[ "$sent" -ge 10 ] || fail "only ${sent} pings"
menu=$(gui_probe menu "$caption" 2>/dev/null | sed -n -E 's/^ +((\[x\] )?(雷电模拟器|夜神模拟器|逍遥模拟器))$/\1/p' | paste -sd'|')
[ "$menu" = "雷电模拟器|夜神模拟器|[x] 逍遥模拟器" ] || fail "product marks: $menu"
[ "$(tr -d '\r' <"$gui_settings" | sed -n 's/^mnqDefault=//p')" = xy ] || fail "mnqDefault is not xy"
echo "$failures failure(s)"

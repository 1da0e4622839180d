#!/usr/bin/env bash
# instance_list_gui_test.sh BUILD_DIR
# The real program with the lab's LDPlayer instances: the list view, read from
# outside the process, shows the listing and follows an instance that starts
# (state, uptime ticking) and stops, cycle by cycle.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

player_pid=""

gui_cleanup_first() { [ -n "$player_pid" ] && kill -- "-$player_pid" 2>/dev/null; }

gui_prepare_run instance_list $'[mnq]\r\nmnqDefault=ld\r\n'
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }

expected=$(printf '0\t1\tleidian0\t雷电多开0\t已关机\t5555\t/\t\t\n0\t2\tleidian1\tldbox1\t已关机\t5557\t/\t\t\n0\t3\tleidian2\t雷电多开2\t已关机\t5559\t/\t\t')
deadline=$((SECONDS + 30))
until [ "$(gui_probe list "$caption")" = "$expected" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.3; done
[ "$(gui_probe list "$caption")" = "$expected" ] || fail "listing: $(gui_probe list "$caption")"

setsid "$gui_wine" 'C:\lab\LDPlayer\dnplayer.exe' index=2 </dev/null >/dev/null 2>&1 &
player_pid=$!
first=$(gui_wait_row "$caption" leidian2 $'\t开机中\t5559\t[0-9]{2}:[0-9]{2}:[0-9]{2}\t' 30) || fail "leidian2 not shown running"
sleep 2.5  # at least two list cycles
second=$(gui_list_row "$caption" leidian2)
[ "$(printf '%s' "$first" | cut -f7)" != "$(printf '%s' "$second" | cut -f7)" ] ||
  fail "uptime did not move: $first / $second"
gui_screenshot "$gui_build/screenshots/instance_list_running.png" || true

kill -- "-$player_pid" 2>/dev/null
player_pid=""
gui_wait_row "$caption" leidian2 $'\t已关机\t5559\t/\t' 30 >/dev/null || fail "leidian2 not shown stopped"
echo "$failures failure(s)"

#!/usr/bin/env bash
# tool_hang_gui_test.sh BUILD_DIR
# The real program with the lab's MEmu instances and the lab's hang switch
# read from a file: once the rows show, the file names MEmuManage, so that
# every run of the MEmu tool from then on never ends. The API's close, which
# asks that tool for the instance's title, must still answer within the tool
# limit, and the main window must keep answering messages meanwhile.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

limit=30    # seconds: platform::kCommandLimitMs
margin=10
hang_file=""
curl_pid=""

gui_cleanup_first() {
  [ -n "$curl_pid" ] && kill "$curl_pid" 2>/dev/null
  [ -n "$hang_file" ] && rm -f "$hang_file"
}

gui_prepare_run tool_hang $'[mnq]\r\nmnqDefault=xy\r\n'
hang_file="$gui_run/hang.txt"
: >"$hang_file"
# Wine's Z: drive is the Linux root; the program's children inherit the variable.
MNQ_LAB_HANG="@Z:${hang_file//\//\\}"
export MNQ_LAB_HANG
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_1 $'\tmemubox1\t' 30 >/dev/null || { fail "the MEmu instances never showed"; exit 1; }
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done

printf 'MEmuManage\r\n' >"$hang_file"
curl -s --max-time $((limit + 60)) -o "$gui_run/close.body" -w '%{time_total}' \
  "$api/api?method=close&id=MEmu_1" >"$gui_run/close.time" &
curl_pid=$!

# While the close waits for the hung tool, the window answers each message at once.
pings=0 slowest=0
while kill -0 "$curl_pid" 2>/dev/null; do
  if answer=$(gui_probe ping "$caption" 2000); then
    pings=$((pings + 1))
    [ "$answer" -gt "$slowest" ] && slowest=$answer
  else
    fail "the main window did not answer within 2 s while the close waited ($answer)"
  fi
  sleep 1
done
wait "$curl_pid"
curl_pid=""

took=$(cat "$gui_run/close.time")
echo "close answered after ${took} s; ${pings} window pings during it, the slowest ${slowest} ms"
awk -v t="$took" -v l="$limit" -v m="$margin" 'BEGIN { exit !(t >= l - 1 && t <= l + m) }' ||
  fail "close took ${took} s, not the tool limit of ${limit} s (margin ${margin} s)"
[ "$(iconv -f GBK -t UTF-8 <"$gui_run/close.body")" = "1|调用成功" ] ||
  fail "close body: $(iconv -f GBK -t UTF-8 <"$gui_run/close.body")"
[ "$pings" -ge 5 ] || fail "only $pings pings while the close waited"
gui_probe ping "$caption" 2000 >/dev/null || fail "the window does not answer after the close"
echo "$failures failure(s)"

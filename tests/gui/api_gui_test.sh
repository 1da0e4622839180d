#!/usr/bin/env bash
# api_gui_test.sh BUILD_DIR
# The real program under Wine with the lab's MEmu instances selected: a client
# on the Linux side calls the API on port 8088 and the effects are read from
# the main window from outside (list cells, menu check marks).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# expect_body TARGET EXPECTED_UTF8: the reply body, byte for byte, in GBK.
expect_body() {
  local got
  got=$(curl -s --max-time 30 "$api$1" | od -An -tx1 | tr -d ' \n')
  local want
  want=$(gbk "$2" | od -An -tx1 | tr -d ' \n')
  [ "$got" = "$want" ] || fail "$1: got $(curl -s --max-time 30 "$api$1" | iconv -f GBK -t UTF-8), want $2"
}

gui_prepare_run api $'[mnq]\r\nmnqDefault=xy\r\n'
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done

expect_body "/api?method=getMnqList" "1|MEmu,逍遥多开0,0|MEmu_1,memubox1,0|MEmu_2,逍遥多开2,0|"
expect_body "/api?METHOD=getMnqList" "1|MEmu,逍遥多开0,0|MEmu_1,memubox1,0|MEmu_2,逍遥多开2,0|"
expect_body "/api?method=GetMnqList" ""
expect_body "/API?method=start" ""
expect_body "/api?method=startType&type=3" "1|调用成功"

status_line=$(curl -s -i --max-time 30 "$api/help" | head -1 | tr -d '\r')
[ "$status_line" = "HTTP/1.1 200" ] || fail "/help status line: $status_line"
curl -s -i --max-time 30 "$api/qoz" | grep -qi '^Content-Type: text/html' || fail "/qoz content type"

expect_body "/api?method=log&id=MEmu_1&str=%E5%93%88%E5%96%BD" "1|调用成功"
gui_wait_row "$caption" MEmu_1 $'\tmemubox1\t.*\t哈喽\t' 30 >/dev/null || fail "log text not in the feedback column"

# The switch, its check marks and its list cycle all happen before the reply.
expect_body "/api?method=setType&type=1" "1|调用成功"
menu=$(gui_probe menu "$caption")
printf '%s\n' "$menu" | grep -q '\[x\] 雷电模拟器' || fail "雷电模拟器 not checked after setType: $menu"
printf '%s\n' "$menu" | grep -q '\[x\] 逍遥模拟器' && fail "逍遥模拟器 still checked after setType"
list=$(gui_probe list "$caption")
printf '%s\n' "$list" | grep -q $'\tleidian0\t' || fail "LDPlayer rows missing after setType: $list"
printf '%s\n' "$list" | grep -q 'MEmu' && fail "MEmu rows left after setType: $list"

gui_screenshot "$gui_build/screenshots/api_switch.png" || true
echo "$failures failure(s)"

#!/usr/bin/env bash
# startup_gui_test.sh BUILD_DIR
# What the settings file decides at start-up, one program start per case: the
# menu's check marks and status pane 1. The list monitor's run-plan tick
# rewrites pane 1 at every cycle for taskType 0, 1 and 3, even without a
# product; to see the start-up text of those, the MEmu tool hangs (lab switch
# MNQ_LAB_HANG), so the first cycle is still waiting for the listing (up to the
# tool limit) when the pane is read. Other cases wait for the first listing, so
# the tick has run. Last, port 8088 taken before start: no message box, and
# start-up goes on.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

limit=30    # seconds: platform::kCommandLimitMs, how long the hung listing holds the first cycle
hang_file=""
listener_pid=""
# The program runs the MEmu tool through cmd, in process groups of their own:
# a hung one outlives the program's group.
end_hung_tools() {
  timeout -k 5 60 "$gui_wine" taskkill /F /IM MEmuManage.exe </dev/null >/dev/null 2>&1
  return 0
}
gui_cleanup_first() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  [ -n "$hang_file" ] && : >"$hang_file"
}
gui_cleanup_last() {
  end_hung_tools
  [ -n "$hang_file" ] && rm -f "$hang_file"
}

# checked_items: the paths of the checked menu items, one per line, sorted.
checked_items() {
  gui_probe menu "$caption" 2>/dev/null | awk '
    NR == 1 { next }
    {
      match($0, /^ */); level = RLENGTH / 2 - 1; text = substr($0, RLENGTH + 1); mark = 0
      while (text ~ /^\[[a-z-]+\] /) { if (text ~ /^\[x\] /) mark = 1; sub(/^\[[a-z-]+\] /, "", text) }
      item[level] = text; path = item[0]
      for (i = 1; i <= level; i++) path = path "/" item[i]
      if (mark) print path
    }' | sort
}
pane1() { gui_probe dump "$caption" 2>/dev/null | sed -n 's/^part 1 -\{0,1\}[0-9]* //p'; }

product=模拟器配置/默认模拟器/逍遥模拟器
together=模拟器配置/开机方式/同时开机
in_turn=模拟器配置/开机方式/轮流开机
plan=模拟器配置/运行计划/计划模式
script_off=脚本配置/自动运行批处理/关闭
script_on=脚本配置/自动运行批处理/开启
relay_off=网络配置/映射API接口/关闭
# name | settings | when the pane is read: hang (MEmu tool hung), rows (after the
# first listing), tick (once the tick's text shows, within 20 s), now |
# checked items | pane 1 (quoted as win_probe prints it)
cases=(
  "no_settings||now|$together $plan/关闭计划 $script_off $relay_off|\" 任务计划：无\""
  "plan_off|mnqDefault=xy taskType=0|hang|$product $together $plan/关闭计划 $script_off $relay_off|\" 任务计划：无\""
  "plan_off_ticked|taskType=0|tick|$together $plan/关闭计划 $script_off $relay_off|\"任务计划：无  已开机0个\""
  "timed|mnqDefault=xy taskType=1|hang|$product $together $plan/定时模式 $script_off $relay_off|\"任务计划：定时模式\""
  "timed_ticked|taskType=1|tick|$together $plan/定时模式 $script_off $relay_off|\"任务计划：定时模式 错误：请先配置运行时长\""
  "command|mnqDefault=xy taskType=2 startType=1 autoAdbState=1|rows|$product $in_turn $plan/指令模式 $script_on $relay_off|\"任务计划：指令模式\""
  "interrupt|mnqDefault=xy taskType=3|hang|$product $together $plan/中断模式 $script_off $relay_off|\"任务计划：中断模式\""
  "unknown_plan|mnqDefault=xy taskType=5 startType=0|rows|$product $together $script_off $relay_off|\" 任务计划：无\""
)

gui_prepare_run startup ""
hang_file="$gui_run/hang.txt"
: >"$hang_file"
# Read at every run of a lab tool; the program's children inherit the variable.
MNQ_LAB_HANG="@Z:${hang_file//\//\\}"
export MNQ_LAB_HANG

# start_case SETTINGS...: the settings file, then the program up to its window.
start_case() {
  gui_stop_program || fail "the program did not stop"
  [ -n "$listener_pid" ] || gui_wait_port_free 8088 30 || fail "port 8088 still taken"
  if [ "$#" -gt 0 ]; then gui_crlf '[mnq]' "$@" >"$gui_settings"; else rm -f "$gui_settings"; fi
  gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
  gui_wait_window "$caption" 90
}

for row in "${cases[@]}"; do
  IFS='|' read -r name settings when items want_pane <<<"$row"
  if [ "$when" = hang ]; then printf 'MEmuManage\r\n' >"$hang_file"; else : >"$hang_file"; fi
  # shellcheck disable=SC2086 # the settings are words
  start_case $settings || { fail "$name: no window"; continue; }
  started=$SECONDS
  case $when in
    rows) gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "$name: the MEmu rows never showed" ;;
    tick)
      deadline=$((SECONDS + 20))
      until [ "$(pane1)" = "$want_pane" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.3; done ;;
  esac
  pane=$(pane1)
  got=$(checked_items)
  want=$(printf '%s\n' $items | sort)
  [ "$got" = "$want" ] || fail "$name: checked $(echo $got), not $(echo $want)"
  [ "$pane" = "$want_pane" ] || fail "$name: pane 1 $pane, not $want_pane"
  if [ "$when" = hang ]; then
    [ $((SECONDS - started)) -lt $((limit - 5)) ] || fail "$name: read too late to see the start-up text"
    [ -z "$(gui_probe list "$caption" 2>/dev/null)" ] || fail "$name: the listing was not held up"
  fi
  if [ "$name" = no_settings ]; then
    [ -z "$(gui_probe list "$caption" 2>/dev/null)" ] || fail "$name: rows without a product"
    reply=""
    for _ in $(seq 1 100); do reply=$(curl -s --max-time 2 "$api/api?method=getMnqList") && break; sleep 0.3; done
    [ "$reply" = "1|" ] || fail "$name: getMnqList answered \"$reply\""
  fi
  echo "$name: pane 1 $pane; checked: $(echo $got)"
  if [ "$when" = hang ]; then
    gui_stop_program || fail "the program did not stop"
    end_hung_tools
  fi
done
: >"$hang_file"

# Port 8088 taken: the window opens without a message box and the list fills.
gui_stop_program || fail "the program did not stop"
gui_wait_port_free 8088 30 || fail "port 8088 still taken"
# Address reuse: the last case's connections may still be in TIME_WAIT.
python3 -c 'import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 8088))
s.listen()
time.sleep(600)' &
listener_pid=$!
deadline=$((SECONDS + 10))
until ss -Hltn "sport = :8088" | grep -q . || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
ss -Hltn "sport = :8088" | grep -q . || { fail "no listener of our own on 8088"; exit 1; }
start_case mnqDefault=xy || { fail "port taken: no window"; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "port taken: the MEmu rows never showed"
dialogs=$(gui_probe dialogs "$caption") || fail "port taken: dialogs not read"
[ -z "$dialogs" ] || fail "port taken: dialog windows: $dialogs"
# Wine's sockets live in wineserver: the program must not have bound beside ours.
ss -Hltnp "sport = :8088" | grep -q wineserver && fail "port taken: the program listens on 8088 too"
echo "port 8088 taken: rows shown, dialogs: ${dialogs:-none}"
echo "$failures failure(s)"

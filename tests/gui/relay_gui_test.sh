#!/usr/bin/env bash
# relay_gui_test.sh BUILD_DIR
# The relay client of the real program against the lab's relay-server
# stand-in (lab/relay_server.py) on loopback: the settings window
# "配置映射服务器" and what "保存" writes; "开启" with no server listening; then
# with the server: the heartbeat's period, the address notice in status pane
# 0, tunnels that give the same bytes as the API itself, a tunnel whose
# remote end the server cuts (the program's threads and handles come back),
# a second "开启", and "关闭"; last, "开启" toward a server that neither takes
# nor refuses the connection, while the window must go on answering.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

relay_pid=""
full_pid=""
gui_cleanup_first() {
  exec 7>&- 8<&- 2>/dev/null
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null
  [ -n "$full_pid" ] && kill "$full_pid" 2>/dev/null
}

window="配置映射服务器"
id_address=101
id_port=104
wm_close=16
public_port=40001
shots="$gui_build/tests/gui/relay/screenshots"

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
pane0() { gui_probe dump "$caption" 2>/dev/null | sed -n 's/^part 0 -\{0,1\}[0-9]* "\(.*\)"$/\1/p'; }
pane0_is() { [ "$(pane0)" = "$1" ]; }
setting() { tr -d '\r' <"$gui_settings" 2>/dev/null | iconv -f GBK -t UTF-8 | sed -n "s/^$1=//p"; }
setting_is() { [ "$(setting "$1")" = "$2" ]; }
window_gone() { [ "$(gui_probe find "$window" 2>/dev/null)" = "" ]; }
relay_menu() { gui_probe menu-command "$caption" 网络配置 "$@" >/dev/null || fail "menu 网络配置 $* not posted"; }
# The stand-in's events and commands.
relay_log() { cat "$gui_run/relay.log"; }
relay_cmd() { printf '%s\n' "$*" >&7; }
log_count() { relay_log | grep -c -- "$1"; }
log_count_at_least() { [ "$(log_count "$1")" -ge "$2" ]; }
resources() { gui_probe resources "$caption" | awk '$1 == "threads" || $1 == "handles" || $1 == "events" { printf "%s %s ", $1, $2 }'; }
threads_of() { printf '%s\n' "$1" | sed -n 's/.*threads \([0-9]*\).*/\1/p'; }
handles_of() { printf '%s\n' "$1" | sed -n 's/.*handles \([0-9]*\).*/\1/p'; }
events_of() { printf '%s\n' "$1" | sed -n 's/.*events \([0-9]*\).*/\1/p'; }
# Back to the baseline: the same threads, and the same handles apart from
# events. A mutex gets its event at its first contention (winpthreads) and
# keeps it, at any time; sockets and threads never come that way. Each case
# below runs three tunnels or more, so a tunnel that keeps a socket shows.
resources_are() {
  now=$(resources)
  local handles=$(handles_of "$now") events=$(events_of "$now") base=$(handles_of "$1") base_events=$(events_of "$1")
  [ -n "$handles" ] && [ -n "$events" ] && [ "$(threads_of "$now")" = "$(threads_of "$1")" ] &&
    [ $((handles - events)) -eq $((base - base_events)) ]
}
threads_are() { now=$(threads_of "$(resources)"); [ "$now" = "$1" ]; }
threads_at_least() { now=$(threads_of "$(resources)"); [ "$now" -ge "$1" ]; }

gui_prepare_run relay ""
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
pane0_is " 映射地址：未开启" || fail "pane 0 at start: \"$(pane0)\""

# The settings window: what is typed is saved as it is, names and all.
relay_menu 配置映射端口
gui_wait_window "$window" 30 || { failures=1; exit 1; }
gui_probe type "$window" "$id_address" "relay.example.com" >/dev/null || fail "could not type the address"
gui_probe type "$window" "$id_port" "8x8" >/dev/null || fail "could not type the port"
gui_probe click "$window" 保存 >/dev/null || fail "no button 保存"
gui_wait_for 15 window_gone || fail "the window stayed open after 保存"
setting_is proxyAddr relay.example.com || fail "proxyAddr is \"$(setting proxyAddr)\""
setting_is proxyPort 8x8 || fail "proxyPort is \"$(setting proxyPort)\""

# Opened again it shows them; closed any other way it saves nothing.
relay_menu 配置映射端口
gui_wait_window "$window" 30 || { failures=1; exit 1; }
expected=$(grep -v '^#' "$here/expected_relay_window.txt")
actual=$( (gui_probe dump "$window"; gui_probe rect "$window" | sed 's/^/rect /') 2>/dev/null)
if [ "$actual" != "$expected" ]; then
  fail "the settings window differs from expected_relay_window.txt (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
fi
[ "$(gui_probe text "$window" "$id_address")" = '"relay.example.com"' ] ||
  fail "address box shows \"$(gui_probe text "$window" "$id_address")\""
[ "$(gui_probe text "$window" "$id_port")" = '"8x8"' ] || fail "port box shows \"$(gui_probe text "$window" "$id_port")\""
gui_screenshot "$shots/relay_window.png" && echo "screenshot: $shots/relay_window.png" || fail "no screenshot"
gui_probe type "$window" "$id_port" "1" >/dev/null
gui_probe post "$window" "$wm_close" 0 0 >/dev/null || fail "WM_CLOSE not posted"
gui_wait_for 15 window_gone || fail "the window stayed open after WM_CLOSE"
setting_is proxyPort 8x8 || fail "closing without 保存 wrote proxyPort \"$(setting proxyPort)\""

# No relay server: "开启" still writes the setting, the pane keeps its text.
relay_menu 映射API接口 开启
gui_wait_for 30 setting_is netWorkProxy 1 || fail "netWorkProxy not 1 after 开启 without a server"
pane0_is " 映射地址：未开启" || fail "pane 0 changed without a server: \"$(pane0)\""
relay_menu 映射API接口 关闭
gui_wait_for 15 setting_is netWorkProxy 0 || fail "netWorkProxy not 0 after 关闭"
gui_wait_for 15 pane0_is " 映射地址：关闭" || fail "pane 0 after 关闭: \"$(pane0)\""

# The stand-in, its commands through a FIFO.
mkfifo "$gui_run/relay.cmd"
python3 "$here/../../lab/relay_server.py" --public-port "$public_port" <"$gui_run/relay.cmd" >"$gui_run/relay.log" 2>&1 &
relay_pid=$!
exec 7>"$gui_run/relay.cmd"
gui_wait_for 15 log_count_at_least " listening" 1 || { fail "the relay stand-in never listened: $(relay_log)"; exit 1; }

# One request directly first: the API's worker thread then exists before the baseline.
curl -s -o /dev/null --max-time 30 "$api/api?method=getMnqList" || fail "no direct answer from the API"

relay_menu 映射API接口 开启
gui_wait_for 30 log_count_at_least "control open" 1 || fail "no control connection: $(relay_log)"
gui_wait_for 30 log_count_at_least " heartbeat" 3 || fail "fewer than three heartbeats in 30 s: $(relay_log)"
opened=$(relay_log | awk '/control open/ { print $1; exit }')
beats=$(relay_log | awk '/ heartbeat/ { print $1 }' | head -3 | paste -sd' ')
echo "control open at $opened, heartbeats at $beats"
# A WM_TIMER tick may come late on a busy machine.
awk -v o="$opened" -v b="$beats" 'BEGIN {
  n = split(b, t, " "); prev = o
  for (i = 1; i <= n; i++) { d = t[i] - prev; printf "interval %.3f s\n", d; if (d < 4.5 || d > 7.5) bad = 1; prev = t[i] }
  exit bad }' || fail "a heartbeat interval is not about 5 s"
relay_log | grep -q "control bytes" && fail "the client sent other bytes than heartbeats: $(relay_log)"

relay_cmd notice 40001
gui_wait_for 15 pane0_is " 映射地址：127.0.0.1:40001" || fail "pane 0 after the notice: \"$(pane0)\""
gui_screenshot "$shots/relay_main_window.png" || true

baseline=$(resources)
echo "baseline: $baseline"

# Through a tunnel the outside client gets the API's very bytes: a short
# answer, an empty one (read to the connection's end, so the time shows how
# soon the tunnel ends), a page and an icon of many receives.
targets=("/api?method=getMnqList" "/api" "/qoz" "/favicon.ico")
for target in "${targets[@]}"; do
  direct_s=$(curl -s -i --max-time 30 -o "$gui_run/direct.bin" -w '%{time_total}' "$api$target") ||
    fail "$target: no direct answer"
  relayed_s=$(curl -s -i --max-time 30 -o "$gui_run/relayed.bin" -w '%{time_total}' "http://127.0.0.1:$public_port$target")
  if cmp -s "$gui_run/direct.bin" "$gui_run/relayed.bin"; then
    echo "$target through the tunnel: $(stat -c %s "$gui_run/relayed.bin") bytes, the API's own; $relayed_s s (directly $direct_s s)"
  else
    fail "$target: the tunnel gave $(stat -c %s "$gui_run/relayed.bin") bytes unlike the API's $(stat -c %s "$gui_run/direct.bin")"
  fi
done
gui_wait_for 30 log_count_at_least "tunnel [0-9]* closed" ${#targets[@]} || fail "the tunnels did not close: $(relay_log)"
gui_wait_for 30 resources_are "$baseline" || fail "after ${#targets[@]} tunnels: $now, baseline $baseline"

# A silent outside client holds a tunnel open until the server cuts its
# remote end: both of the program's sockets are closed, its pipes end.
for round in 1 2 3; do
  exec 8<>"/dev/tcp/127.0.0.1/$public_port"
  gui_wait_for 30 log_count_at_least "tunnel [0-9]* open" $((${#targets[@]} + round)) || fail "no tunnel for silent client $round: $(relay_log)"
  gui_wait_for 15 threads_at_least $(($(threads_of "$baseline") + 2)) || fail "an open tunnel shows no pipe threads: $now"
  [ "$round" = 1 ] && echo "tunnel open: $(resources)"
  relay_cmd cut
  gui_wait_for 30 log_count_at_least "tunnel [0-9]* closed" $((${#targets[@]} + round)) || fail "cut tunnel $round did not close: $(relay_log)"
  timeout 10 cat <&8 >/dev/null || fail "the outside client's connection $round stayed open"
  exec 8<&-
done
gui_wait_for 30 resources_are "$baseline" || fail "after three cut tunnels: $now, baseline $baseline"

# A second "开启" replaces the control connection; the new one carries the notices.
relay_menu 映射API接口 开启
gui_wait_for 30 log_count_at_least "control open" 2 || fail "no second control connection"
gui_wait_for 15 log_count_at_least "control closed" 1 || fail "the first control connection was not closed"
relay_cmd notice 40002
gui_wait_for 15 pane0_is " 映射地址：127.0.0.1:40002" || fail "pane 0 after the second notice: \"$(pane0)\""
gui_wait_for 30 resources_are "$baseline" || fail "after the second 开启: $now, baseline $baseline"

relay_menu 映射API接口 关闭
gui_wait_for 15 pane0_is " 映射地址：关闭" || fail "pane 0 after 关闭: \"$(pane0)\""
gui_wait_for 15 setting_is netWorkProxy 0 || fail "netWorkProxy not 0 after 关闭"
gui_wait_for 15 log_count_at_least "control closed" 2 || fail "关闭 did not close the control connection"
# The control thread ends with its connection.
idle_threads=$(( $(threads_of "$baseline") - 1 ))
gui_wait_for 15 threads_are "$idle_threads" || fail "after 关闭: $now threads, expected $idle_threads"

# A control connection that the server ends ends the control thread too.
relay_menu 映射API接口 开启
gui_wait_for 30 log_count_at_least "control open" 3 || fail "no third control connection"
gui_wait_for 15 threads_are "$((idle_threads + 1))" || fail "no control thread: $now threads"
relay_cmd drop
gui_wait_for 15 threads_are "$idle_threads" || fail "the control thread outlived its connection: $now threads"
pane0_is " 映射地址：关闭" || fail "pane 0 changed when the server ended the connection: \"$(pane0)\""
relay_menu 映射API接口 关闭

# A relay server whose queue is full neither takes nor refuses the
# connection: "开启" must leave the window answering while the connect waits.
gui_stop_program || fail "the program did not end"
gui_restore_settings
gui_prepare_run relay_drop $'[mnq]\r\nrelayServerAddress=127.0.0.2\r\n'
python3 -c '
import signal, socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.2", 3333)); s.listen(0)
# One connection fills a queue of 0; the next ones wait unanswered.
c = socket.create_connection(("127.0.0.2", 3333))
print("full", flush=True)
signal.pause()
' </dev/null >"$gui_run/full.log" 2>&1 &
full_pid=$!
gui_wait_for 15 grep -q full "$gui_run/full.log" || fail "the full listener did not start: $(cat "$gui_run/full.log")"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
relay_menu 映射API接口 开启
asked=$(date +%s.%N)
text=$(pane0)
answered=$(date +%s.%N)
echo "the window answered $(awk -v a="$asked" -v b="$answered" 'BEGIN { printf "%.2f", b - a }') s after 开启 toward a server that drops the connect: pane 0 \"$text\""
[ "$text" = " 映射地址：未开启" ] || fail "the window did not answer while the connect waited (pane 0 \"$text\")"
relay_menu 映射API接口 关闭
gui_wait_for 15 pane0_is " 映射地址：关闭" || fail "pane 0 after 关闭 during the connect: \"$(pane0)\""
echo "$failures failure(s)"

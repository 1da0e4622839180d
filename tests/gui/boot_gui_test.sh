#!/usr/bin/env bash
# boot_gui_test.sh BUILD_DIR
# Booting through the API on the real program, one instance of each product,
# with the lab's instances and simulated devices. Each row's feedback column is
# read from outside the process: MEmu waits while its device does not answer,
# boots once it does and runs the automatic script (adb lines in order, a
# pause that never reaches adb, a tap where an image template matches); Nox
# finds its script missing; LDPlayer refuses the script. A copy of the program
# whose probe gives up at once shows the timeout.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

gui_cleanup_first() { gui_end_lab_instances; }
settings() { gui_crlf '[mnq]' "$@" >"$gui_settings"; }

call() {
  local body
  body=$(curl -s --max-time 30 "$api$1" | iconv -f GBK -t UTF-8)
  [ "$body" = "1|调用成功" ] || fail "$1 answered: $body"
}

# expect_feedback NAME FINAL SECONDS EXPECTED...: the texts the row showed, in
# order, are all among EXPECTED, in EXPECTED's order, and end with FINAL.
expect_feedback() {
  local name=$1 final=$2 seconds=$3
  shift 3
  local seen
  seen=$(gui_track_feedback "$caption" "$name" "^${final}\$" "$seconds") || fail "$name: no \"$final\" (saw: $(echo $seen))"
  local allowed=("$@") i=0 text
  while IFS= read -r text; do
    [ -z "$text" ] && continue
    while [ "$i" -lt "${#allowed[@]}" ] && [ "${allowed[$i]}" != "$text" ]; do i=$((i + 1)); done
    [ "$i" -lt "${#allowed[@]}" ] || { fail "$name showed \"$text\" out of order (saw: $(echo $seen))"; return; }
  done <<<"$seen"
}

# device_commands PORT: the device's adb commands, one per line, blanks between words.
device_commands() {
  gui_lab_tool devsimctl "$1" log | tr -d '\r' | grep -v '^connect$' | tr '\t' ' '
}

gui_prepare_run boot ""
settings mnqDefault=xy startType=0 autoAdbState=1 autoAdb=demo
mkdir -p "$gui_run/adb" "$gui_run/adbscript" "$gui_run/imageTmp"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"

# The device's screen and a template cut from it by the program's own code.
template_cut() { timeout -k 5 60 "$gui_wine" "$gui_build/tests/gui/template_cut.exe" "$@" </dev/null; }
template_cut screen "$(gui_winpath "$gui_run/screen.png")" 1280 720 7 || fail "no screen made"
template_cut cut "$(gui_winpath "$gui_run/screen.png")" 200 300 260 340 \
  "$(gui_winpath "$gui_run/imageTmp/mark.png")" || fail "no template cut"
# After the last CR LF comes one more, empty line: six lines in all.
gui_crlf 'shell input tap 11 22' \
     'qozDelay 200' \
     '   # not a line for adb' \
     'qozClickImage "imageTmp/absent.png|imageTmp/mark.png",3,"0,0,5,5|200,300,260,340","-1,-1|230,320","1"' \
     'shell input tap 33 44' >"$gui_run/adbscript/demo.txt"

# MEmu (21503) does not answer until told; Nox_1 (62025) answers at once.
gui_start_devsim --unbooted 21503 62025 || { failures=1; exit 1; }
gui_lab_tool devsimctl 62025 boot || fail "devicesim 62025"
gui_lab_tool devsimctl 21503 screen "$(gui_winpath "$gui_run/screen.png")" || fail "screen not set"

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done

# MEmu: probed again and again while the device does not answer.
call "/api?method=start&id=MEmu"
gui_wait_row "$caption" MEmu $'\t正在开机中\t' 30 >/dev/null || fail "MEmu never showed 正在开机中"
deadline=$((SECONDS + 60))
until [ "$(device_commands 21503 | grep -c '^shell dumpsys activity$')" -ge 3 ] || [ "$SECONDS" -ge "$deadline" ]; do
  sleep 0.5
done
[ "$(gui_feedback "$caption" MEmu)" = "正在开机中" ] || fail "MEmu left 正在开机中 while its device was down"
probes=$(device_commands 21503 | grep -c '^shell dumpsys activity$')
[ "$probes" -ge 3 ] || fail "MEmu probed $probes time(s) in 60 s"
gui_lab_tool devsimctl 21503 boot || fail "devicesim boot"
expect_feedback MEmu "脚本执行完成" 90 正在开机中 开机完成 运行脚本:demo 正在解析 \
  脚本已执行16% 脚本已执行33% 脚本已执行50% 脚本已执行66% 脚本已执行83% 脚本已执行100% 脚本执行完成
commands=$(device_commands 21503 | grep -v '^shell dumpsys activity$')
want=$(printf '%s\n' 'shell input tap 11 22' 'shell /system/bin/screencap -p /sdcard/screenshot.png' \
  'pull /sdcard/screenshot.png' 'shell input tap 230 320' 'shell input tap 33 44')
got=$(printf '%s\n' "$commands" | sed -E 's/^(pull \/sdcard\/screenshot\.png) .*/\1/')
if [ "$got" != "$want" ]; then
  fail "MEmu's device got: $got"
  echo "the runs of adb, from its own log:"
  grep -v 'dumpsys' "$gui_run/adb/adb-runs.log" | tr -d '\r' | sed -E 's/"[^"]*adb\.exe"/adb/' | tail -30
fi
grep -q qozDelay "$gui_run/adb/adb-runs.log" && fail "qozDelay reached adb"

# Nox: booted, its script missing.
settings mnqDefault=xy startType=0 autoAdbState=1 autoAdb=missing
call "/api?method=setType&type=2"
gui_wait_row "$caption" Nox_1 . 30 >/dev/null || fail "the Nox instances never showed"
call "/api?method=start&id=Nox_1"
expect_feedback Nox_1 "脚本“missing”不存在" 90 正在开机中 开机完成 运行脚本:missing "脚本“missing”不存在"

# LDPlayer: the end of the boot comes from its own tool; no script for it.
settings mnqDefault=xy startType=0 autoAdbState=1 autoAdb=demo
call "/api?method=setType&type=1"
gui_wait_row "$caption" leidian0 . 30 >/dev/null || fail "the LDPlayer instances never showed"
call "/api?method=start&id=leidian0"
expect_feedback leidian0 "雷电暂不支持ADB批处理" 90 正在开机中 开机完成 运行脚本:demo 雷电暂不支持ADB批处理
gui_screenshot "$gui_build/screenshots/boot.png" || true

# A probe that gives up at once: 开机超时 for a MEmu instance without device.
gui_end_lab_instances
gui_stop_program || fail "the program did not stop"
settings mnqDefault=xy startType=0
cp "$gui_build/tests/gui/mnqctl_quick_probe.exe" "$gui_run/"
gui_start_program "$gui_run/mnqctl_quick_probe.exe" "$gui_run/mnqctl_quick.log"
gui_wait_window "$caption" 90 || { failures=$((failures + 1)); exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done
call "/api?method=start&id=MEmu_2"
expect_feedback MEmu_2 "开机超时" 60 正在开机中 开机超时
echo "$failures failure(s)"

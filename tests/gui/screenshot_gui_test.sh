#!/usr/bin/env bash
# screenshot_gui_test.sh BUILD_DIR
# The screenshot assistant on the real program with the lab's MEmu instances
# and simulated devices, driven from outside: its layout, the picker's items
# (running rows only), a range of three parts that reaches no device, a save
# before any capture, a template cut from the picked device and saved, the
# same cut-out saved under a new name, and LDPlayer refused. The saved
# template then goes through the program's own image test: the auto-run
# script after a boot runs a qozCompareImage line against a device showing
# the screen it was cut from (one capture) and one showing that screen with
# one pixel changed (a capture for every pass).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

gui_cleanup_first() { gui_end_lab_instances; }
settings() { gui_crlf '[mnq]' "$@" >"$gui_settings"; }

# Ids of the program (shell/command_ids.h) and of the window's controls.
cmd_screenshot=2008
id_picker=102
id_range=104
wm_close=16
window="截图助手"
shots="$gui_build/tests/gui/screenshot_shots"

window_gone() { [ "$(gui_probe find "$window" 2>/dev/null)" = "" ]; }
message_showing() { gui_probe dialogs "$window" 2>/dev/null | grep -q ' visible$'; }
call() {
  local body
  body=$(curl -s --max-time 30 "$api$1" | iconv -f GBK -t UTF-8)
  [ "$body" = "1|调用成功" ] || fail "$1 answered: $body"
}
device_commands() {
  gui_lab_tool devsimctl "$1" log | tr -d '\r' | grep -v '^connect$' | tr '\t' ' '
}
template_cut() { timeout -k 5 60 "$gui_wine" "$gui_build/tests/gui/template_cut.exe" "$@" </dev/null; }

open_window() {
  gui_probe command "$caption" "$cmd_screenshot" >/dev/null || fail "button command not posted"
  gui_wait_window "$window" 30 || { failures=$((failures + 1)); exit 1; }
}

close_window() {
  gui_probe post "$window" "$wm_close" 0 0 >/dev/null
  gui_wait_for 15 window_gone || fail "$window did not close"
}

# expect_message TEXT [SHOT]: the window's one message box shows TEXT and has
# no title; closed after the screenshot.
expect_message() {
  gui_wait_for 30 message_showing || { fail "no message box for \"$1\""; return; }
  local dialogs
  dialogs=$(gui_probe dialogs "$window" 2>/dev/null)
  [ "$dialogs" = '"" visible' ] || fail "message box for \"$1\": dialogs read $dialogs"
  [ -n "${2:-}" ] && { gui_screenshot "$2" || fail "no screenshot $2"; }
  gui_probe answer "$window" "$1" cancel >/dev/null || fail "no message box showing \"$1\""
  gui_wait_for 15 message_gone || fail "the message box \"$1\" stayed"
}
message_gone() { ! message_showing; }

# set_range TEXT: replaces the range text as a user does, by typing.
set_range() {
  local old
  old=$(gui_probe text "$window" "$id_range")
  old=${old#\"}
  old=${old%\"}
  gui_probe type "$window" "$id_range" "$(printf '\b%.0s' $(seq 1 $((${#old} + 1))))$1" >/dev/null
  [ "$(gui_probe text "$window" "$id_range")" = "\"$1\"" ] || fail "range text reads $(gui_probe text "$window" "$id_range"), not $1"
}

click() { gui_probe click "$window" "$1" >/dev/null || fail "no button $1"; }

gui_prepare_run screenshot ""
settings mnqDefault=xy startType=0
mkdir -p "$gui_run/adb" "$gui_run/adbscript" "$shots"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
tmp="$gui_run/imageTmp"

# Screen A, and A with one pixel inside the rectangle changed.
screen="$gui_run/screen.png"
changed="$gui_run/screen_changed.png"
template_cut screen "$(gui_winpath "$screen")" 1280 720 7 || fail "no screen made"
convert "$screen" -fill '#FF00FE' -draw 'point 700,150' "PNG32:$changed" || fail "no changed screen"
[ "$(compare -metric AE "$screen" "$changed" null: 2>&1)" = 1 ] || fail "the screens differ in other than one pixel"
template_cut cut "$(gui_winpath "$screen")" 530 110 920 260 "$(gui_winpath "$gui_run/expected_cut.png")" ||
  fail "no template cut"

# MEmu shows the changed screen, MEmu_1 and MEmu_2 screen A: a cut from the
# wrong device would not match MEmu_1 later.
gui_start_devsim 21503 21513 21523 || { failures=1; exit 1; }
gui_lab_tool devsimctl 21503 screen "$(gui_winpath "$changed")" || fail "screen not set"
gui_lab_tool devsimctl 21513,21523 screen "$(gui_winpath "$screen")" || fail "screen not set"

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done
call "/api?method=start&id=MEmu"
call "/api?method=start&id=MEmu_2"
for name in MEmu MEmu_2; do
  gui_track_feedback "$caption" "$name" '^开机完成$' 90 >/dev/null || fail "$name did not boot"
  gui_wait_row "$caption" "$name" $'\t开机中\t' 30 >/dev/null || fail "$name never showed 开机中"
done

# The layout, and the running rows in the picker.
open_window
expected=$(grep -v '^#' "$here/expected_screenshot_window.txt")
actual=$(printf 'rect %s\n%s' "$(gui_probe rect "$window")" "$(gui_probe dump "$window")")
if [ "$actual" != "$expected" ]; then
  fail "$window differs from expected_screenshot_window.txt (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
fi
items=$(gui_probe items "$window" "$id_picker" | paste -sd'|')
[ "$items" = '"[21503]MEmu"|"[21523]MEmu_2"|picked -1' ] || fail "picker items: $items"
gui_probe pick "$window" "$id_picker" 1 >/dev/null || fail "no item 1 to pick"

# Three parts: the capture does nothing and reaches no device; the save that
# follows is one before any capture: an empty file, and the message.
log_before=$(gui_lab_tool devsimctl 21523 log)
set_range "1,2,3"
click "截图"
click "保存"
expect_message "保存到 imageTmp 成功"
[ -f "$tmp/1,2,3.png" ] || fail "no file 1,2,3.png"
[ -f "$tmp/1,2,3.png" ] && [ ! -s "$tmp/1,2,3.png" ] || fail "1,2,3.png is not empty"
[ "$(gui_lab_tool devsimctl 21523 log)" = "$log_before" ] || fail "the range 1,2,3 reached the device"

# A capture from the picked device, saved as the template the image test cuts.
set_range "530,110,920,260"
click "截图"
click "保存"
expect_message "保存到 imageTmp 成功" "$shots/screenshot_saved_message.png"
cmp -s "$tmp/530,110,920,260.png" "$gui_run/expected_cut.png" || fail "the saved template is not the cut of screen A"
gui_probe ping "$window" 5000 >/dev/null
gui_screenshot "$shots/screenshot_window.png" || fail "no screenshot of the window"
echo "screenshot of the assistant with its cut-out: $shots/screenshot_window.png"

# A new range text after the capture names the file; the bytes stay the old cut-out's.
set_range "1,1,2,2"
click "保存"
expect_message "保存到 imageTmp 成功"
cmp -s "$tmp/1,1,2,2.png" "$gui_run/expected_cut.png" || fail "1,1,2,2.png is not the earlier cut-out"
# A range that would name a file elsewhere, or one Windows refuses, is refused
# and writes nothing; a save that cannot write says so.
gui_probe settext "$window" "$id_range" '..\..\x,1,1,1' >/dev/null || fail "range text not set"
click "保存"
expect_message "范围只能包含数字、正负号、小数点、逗号和空格，未保存"
[ ! -e "$gui_run/../x,1,1,1.png" ] || fail "the range ..\\..\\x,1,1,1 wrote two folders up"
mv "$tmp" "$tmp.saved" && printf 'in the way' >"$tmp"
gui_probe settext "$window" "$id_range" "5,5,6,6" >/dev/null || fail "range text not set"
click "保存"
expect_message "保存到 imageTmp 失败"
rm -f "$tmp" && mv "$tmp.saved" "$tmp"
close_window

# The image test against the saved template, after a boot: MEmu_1 shows
# screen A (found at the first pass), MEmu, booted again, the changed screen
# (never found: a capture for each of the two passes).
gui_crlf 'qozCompareImage "imageTmp/530,110,920,260.png",2,530,110,920,260' 'shell input tap 7 7' \
  >"$gui_run/adbscript/check.txt"
settings mnqDefault=xy startType=0 autoAdbState=1 autoAdb=check
call "/api?method=close&id=MEmu"
gui_wait_row "$caption" MEmu $'\t已关机\t' 60 >/dev/null || fail "MEmu did not close"
call "/api?method=start&id=MEmu_1"
call "/api?method=start&id=MEmu"
capture='shell /system/bin/screencap -p /sdcard/screenshot.png'
for case in "MEmu_1 21513 1" "MEmu 21503 2"; do
  set -- $case
  gui_track_feedback "$caption" "$1" '^脚本执行完成$' 120 >/dev/null || fail "$1 did not finish its script"
  got=$(device_commands "$2" | grep -v '^shell dumpsys activity$' | sed -E 's/^(pull \/sdcard\/screenshot\.png) .*/\1/')
  want=$(for _ in $(seq 1 "$3"); do printf '%s\n' "$capture" 'pull /sdcard/screenshot.png'; done
         printf '%s\n' 'shell input tap 7 7')
  [ "$got" = "$want" ] || fail "$1's device got: $(echo $got)"
  echo "$1: $(printf '%s\n' "$got" | grep -c screencap) capture(s) before the tap"
done

# LDPlayer: refused before any capture.
call "/api?method=setType&type=1"
gui_wait_row "$caption" leidian0 . 30 >/dev/null || fail "the LDPlayer instances never showed"
open_window
set_range "0,0,10,10"
click "截图"
expect_message "暂不支持雷电模拟器" "$shots/screenshot_ldplayer_message.png"
close_window
echo "$failures failure(s)"

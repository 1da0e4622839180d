#!/usr/bin/env bash
# adb_batch_gui_test.sh BUILD_DIR
# The window "ADB批处理" on the real program, with MEmu and MEmu_1 running
# (their device simulators answer) and MEmu_2 stopped: the layout against
# expected_adb_batch_window.txt, the lists it fills, the warning with no
# script picked, select all, a four-line script whose lines wait on the
# devices (each qozRun line ends when the test makes its activity the focused
# one), so that every percentage is seen on both rows; two runs of different
# scripts on different rows, the first still going when the second starts;
# closing the window during a run (the runners finish, the program goes on);
# a script whose name holds a letter that code page 936 lacks; 编辑 and 新建
# opening Notepad and Explorer on a folder with a blank. Screenshots
# go to the test's program folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

gui_cleanup_first() { gui_end_lab_instances; }
# script NAME LINES...: the lines joined by CR LF, none after the last.
script() {
  local name=$1
  shift
  local IFS=$'\n'
  printf '%s' "$*" | sed 's/$/\r/; $ s/\r$//' >"$gui_run/adbscript/$name.txt"
}

# Ids of the program (shell/command_ids.h, automation/adb_batch_window.cpp).
cmd_adb_batch=2007
wm_close=16
batch="ADB批处理"
batch_scripts=101
batch_run=102
batch_select_all=107
no_script="请选择一个脚本"
memu_port=21503
memu1_port=21513

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
window_gone() { [ -z "$(gui_probe find "$1" 2>/dev/null)" ]; }
window_up() { [ "$(gui_probe find "$1" 2>/dev/null)" = visible ]; }
open_batch() {
  gui_probe command "$caption" "$cmd_adb_batch" >/dev/null || fail "command not posted"
  gui_wait_window "$batch" 30 || { fail "no window $batch"; exit 1; }
}
close_batch() {
  gui_probe post "$batch" "$wm_close" 0 0 >/dev/null
  gui_wait_for 15 window_gone "$batch" || fail "\"$batch\" did not close"
}
# rows: the device list as "check|ID|name|title|port|status", one per line.
rows() { gui_probe list "$batch" 2>/dev/null | tr '\t' '|'; }
status_of() { gui_probe list "$batch" 2>/dev/null | awk -F'\t' -v r="$1" 'NR == r + 1 { print $6 }'; }
statuses() { gui_probe list "$batch" 2>/dev/null | awk -F'\t' '{ printf "%s%s", sep, $6; sep = "|" }'; }
statuses_are() { [ "$(statuses)" = "$1" ]; }
expect_statuses() { gui_wait_for "$2" statuses_are "$1" || fail "$3: statuses read \"$(statuses)\", not \"$1\""; }
run_enabled() { [ "$(gui_probe control-enabled "$batch" "$batch_run" 2>/dev/null)" = 1 ]; }
select_all_reads() { [ "$(gui_probe text "$batch" "$batch_select_all" 2>/dev/null)" = "\"$1\"" ]; }
checks() { gui_probe list "$batch" 2>/dev/null | cut -f1 | tr -d '\n'; }
checks_are() { [ "$(checks)" = "$1" ]; }
message_box_up() { gui_probe dialogs "$caption" 2>/dev/null | grep -qx "\"$1\" visible"; }
no_message_box() { ! gui_probe dialogs "$caption" 2>/dev/null | grep -q ' visible$'; }
# pick NAME: picks the script of that name in the combo box.
pick() {
  local index
  index=$(gui_probe items "$batch" "$batch_scripts" 2>/dev/null | grep -nx "\"$1\"" | cut -d: -f1)
  [ -n "$index" ] || { fail "no script $1 in the combo box"; return; }
  gui_probe pick "$batch" "$batch_scripts" $((index - 1)) >/dev/null || fail "script $1 not picked"
}
# start_run NAME: picks NAME, presses 执行 and waits until 执行 is back.
start_run() {
  pick "$1"
  gui_probe click "$batch" 执行 >/dev/null || fail "no button 执行"
  gui_wait_for 15 run_enabled || fail "执行 not enabled again after starting $1"
}
# device_lines PORT: the adb commands the device got, blanks between words,
# without the connects and the polls of the waiting lines.
device_lines() {
  gui_lab_tool devsimctl "$1" log | tr -d '\r' | tr '\t' ' ' |
    grep -v -e '^connect$' -e '^shell dumpsys activity' -e '^shell am start -n '
}
device_got() { gui_lab_tool devsimctl "$1" log | tr -d '\r' | tr '\t' ' ' | grep -qx "$2"; }
# focus PORTS COMPONENT|-: what the devices' activity dump calls focused ("-": nothing).
focus() {
  local line=-
  [ "$2" != - ] && line="mFocusedActivity: ActivityRecord{41e2 u0 $2 t7}"
  gui_lab_tool devsimctl "$1" focused-line "$line" >/dev/null || fail "devices $1 not told to focus $2"
}

# A blank in the program folder, as users' folders often have one. (Wine's
# Notepad and Explorer also take an unquoted path whole, so the quotes
# themselves are not seen here.)
gui_prepare_run "adb batch" ""
shots=$gui_run
gui_crlf '[mnq]' mnqDefault=xy startType=0 >"$gui_settings"
mkdir -p "$gui_run/adb" "$gui_run/adbscript"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
# Each step waits until the test makes its activity the focused one.
script steps 'qozRun "com.lab/.Step1",600' 'qozRun "com.lab/.Step2",600' \
  'qozRun "com.lab/.Step3",600' 'qozRun "com.lab/.Step4",600'
script first 'qozRun "com.lab/.Hold",600' 'shell input tap 1 1' 'shell input text first'
script second 'shell input tap 2 2' 'shell input text second' 'shell input keyevent 3'
script hold 'qozRun "com.lab/.Hold",600' 'shell input text left1' 'shell input text left2' 'shell input text left3'
# A name with a letter that code page 936 lacks.
script "Jörg ö" 'shell input text umlaut'

gui_start_devsim "$memu_port" "$memu1_port" 21523 || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
# Started outside the program, as a user does; the list monitor finds them running.
for name in MEmu MEmu_1; do
  timeout -k 5 60 "$gui_wine" 'C:\lab\Microvirt\MEmu\MEmuConsole.exe' "$name" </dev/null >/dev/null 2>&1 ||
    fail "$name not started"
done
for name in MEmu MEmu_1; do
  gui_wait_row "$caption" "$name" $'\t开机中\t' 30 >/dev/null || fail "$name never showed 开机中"
done

# The layout, at 50, 50; the scripts and the running instances only.
open_batch
expected=$(grep -v '^#' "$here/expected_adb_batch_window.txt")
actual=$(gui_probe dump "$batch")
if [ "$actual" != "$expected" ]; then
  fail "\"$batch\" differs from expected_adb_batch_window.txt (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
fi
[ "$(gui_probe rect "$batch")" = "50 50 531 276" ] || fail "window at $(gui_probe rect "$batch"), not 50 50 531 276"
items=$(gui_probe items "$batch" "$batch_scripts" | LC_ALL=C sort | paste -sd' ')
[ "$items" = '"Jörg ö" "first" "hold" "second" "steps" picked -1' ] || fail "combo box holds $items"
want_rows=$(printf '%s\n' '0|1|MEmu|逍遥多开0|21503|' '0|2|MEmu_1|memubox1|21513|')
[ "$(rows)" = "$want_rows" ] || fail "device list reads
$(rows)"
gui_screenshot "$shots/adb_batch_idle.png" || fail "no screenshot of the idle window"
echo "screenshot: $shots/adb_batch_idle.png"

# Nothing picked: the warning for 执行 and for 编辑, and nothing else.
for button in 执行 编辑; do
  gui_probe click "$batch" "$button" >/dev/null || fail "no button $button"
  gui_wait_for 15 message_box_up 注意 || { fail "$button: no box \"注意\" ($(gui_probe dialogs "$caption"))"; continue; }
  if [ "$button" = 执行 ]; then
    gui_screenshot "$shots/adb_batch_no_script.png" || fail "no screenshot of the warning"
    echo "screenshot: $shots/adb_batch_no_script.png"
  fi
  gui_probe answer "$caption" "$no_script" ok >/dev/null || fail "$button: no box showing $no_script"
  gui_wait_for 15 no_message_box || fail "$button: the box stayed"
done
run_enabled || fail "执行 disabled after the warning"
[ "$(statuses)" = "|" ] || fail "a run started without a script: $(statuses)"

# Select all, twice: all ticked, then all cleared, the caption back.
gui_probe click "$batch" 全部选中 >/dev/null || fail "no button 全部选中"
gui_wait_for 10 checks_are 11 || fail "select all: checks $(checks)"
select_all_reads 取消全选 || fail "caption after select all: $(gui_probe text "$batch" "$batch_select_all")"
gui_probe click "$batch" 取消全选 >/dev/null || fail "no button 取消全选"
gui_wait_for 10 checks_are 00 || fail "clear all: checks $(checks)"
select_all_reads 全部选中 || fail "caption after clear all: $(gui_probe text "$batch" "$batch_select_all")"

# 编辑: the picked script in Notepad. 新建: the hint, then the script folder in Explorer.
pick steps
gui_probe click "$batch" 编辑 >/dev/null || fail "no button 编辑"
gui_wait_for 60 window_up "steps.txt - Notepad" || fail "Notepad never showed steps.txt"
gui_probe post "steps.txt - Notepad" "$wm_close" 0 0 >/dev/null
gui_probe click "$batch" 新建 >/dev/null || fail "no button 新建"
gui_wait_for 15 message_box_up 提示 || fail "新建: no box \"提示\" ($(gui_probe dialogs "$caption"))"
gui_probe answer "$caption" "您可以直接在本程序目录 adbscript 内新建文件即可" ok >/dev/null || fail "新建: no hint to answer"
gui_wait_for 60 window_up adbscript || fail "Explorer never showed the folder adbscript"
gui_probe post adbscript "$wm_close" 0 0 >/dev/null
gui_wait_for 15 window_gone "steps.txt - Notepad" || fail "Notepad stayed open"
gui_wait_for 15 window_gone adbscript || fail "Explorer stayed open"

# Four waiting lines on both rows: each percentage shows while its line runs.
both="$memu_port,$memu1_port"
focus "$both" -
gui_probe click "$batch" 全部选中 >/dev/null
gui_wait_for 10 checks_are 11 || fail "select all: checks $(checks)"
start_run steps
step=1
for percent in 25 50 75 100; do
  expect_statuses "$percent%|$percent%" 60 "step $step"
  for port in "$memu_port" "$memu1_port"; do
    gui_wait_for 30 device_got "$port" "shell am start -n com.lab/.Step$step" || fail "$port never ran step $step"
  done
  if [ "$percent" = 50 ]; then
    gui_screenshot "$shots/adb_batch_running.png" || fail "no screenshot of the run"
    echo "screenshot: $shots/adb_batch_running.png"
  fi
  # Still waiting on the line: the status stays.
  [ "$(statuses)" = "$percent%|$percent%" ] || fail "step $step: statuses moved on to $(statuses) before the line ended"
  focus "$both" "com.lab/.Step$step"
  step=$((step + 1))
done
expect_statuses "解析完成|解析完成" 60 "end of the four-line run"

# Two runs, different scripts on different rows; the first waits on its
# first line while the second runs to its end.
gui_lab_tool devsimctl "$both" reset >/dev/null || fail "devices not reset"
focus "$both" -
gui_probe click "$batch" 取消全选 >/dev/null
gui_wait_for 10 checks_are 00 || fail "clear all: checks $(checks)"
gui_probe check "$batch" 0 1 >/dev/null || fail "row 0 not ticked"
gui_wait_for 10 checks_are 10 || fail "row 0: checks $(checks)"
start_run first
gui_probe check "$batch" 0 0 >/dev/null
gui_probe check "$batch" 1 1 >/dev/null
gui_wait_for 10 checks_are 01 || fail "row 1: checks $(checks)"
start_run second
expect_statuses "33%|解析完成" 60 "second run on row 1 while the first waits"
focus "$memu_port" com.lab/.Hold
expect_statuses "解析完成|解析完成" 60 "both runs"
got=$(device_lines "$memu_port" | paste -sd'|')
[ "$got" = "shell input tap 1 1|shell input text first" ] || fail "MEmu got: $got"
got=$(device_lines "$memu1_port" | paste -sd'|')
[ "$got" = "shell input tap 2 2|shell input text second|shell input keyevent 3" ] || fail "MEmu_1 got: $got"

# The script of that name runs its own lines, not an empty file's.
gui_lab_tool devsimctl "$both" reset >/dev/null || fail "devices not reset"
gui_probe check "$batch" 0 1 >/dev/null
gui_probe check "$batch" 1 0 >/dev/null
gui_wait_for 10 checks_are 10 || fail "row 0 alone: checks $(checks)"
start_run "Jörg ö"
gui_wait_for 30 device_got "$memu_port" "shell input text umlaut" || fail "the script \"Jörg ö\" did not run its line"
expect_statuses "解析完成|解析完成" 60 "the script \"Jörg ö\""

# Closed during a run: the runners go on to the end of their script, the
# program and its main window go on; a window opened meanwhile is not theirs.
gui_lab_tool devsimctl "$both" reset >/dev/null || fail "devices not reset"
focus "$both" -
gui_probe click "$batch" 全部选中 >/dev/null
gui_wait_for 10 checks_are 11 || fail "select all: checks $(checks)"
start_run hold
expect_statuses "25%|25%" 60 "hold run"
close_batch
gui_program_alive || fail "the program ended when the window closed"
gui_probe ping "$caption" 5000 >/dev/null || fail "the main window did not answer after the close"
open_batch
[ "$(statuses)" = "|" ] || fail "the new window shows $(statuses)"
focus "$both" com.lab/.Hold
for port in "$memu_port" "$memu1_port"; do
  gui_wait_for 60 device_got "$port" "shell input text left3" || fail "$port: the runner did not finish after the close"
  got=$(device_lines "$port" | paste -sd'|')
  [ "$got" = "shell input text left1|shell input text left2|shell input text left3" ] || fail "$port got: $got"
done
gui_probe ping "$caption" 5000 >/dev/null || fail "the program stopped answering after the runners ended"
[ "$(statuses)" = "|" ] || fail "the runners of the closed window wrote into the new one: $(statuses)"
close_batch
echo "$failures failure(s)"

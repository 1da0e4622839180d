#!/usr/bin/env bash
# run_plan_windows_gui_test.sh BUILD_DIR
# The run plan's windows and menu items on the real program, with the lab's
# three MEmu instances (none booted): the four plan-mode items (check mark,
# "taskType", status pane 1); "运行计划" (layout, filling, binding and
# unbinding rows into the task file, the main list's marks and the menu
# caption that follow, select all, double click, the auto-add box, the limit
# box at every keystroke, the reset); "定时器配置" (layout, save, close without
# saving). Screenshots of both windows go to BUILD_DIR/screenshots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

task_file=""
other_task_file=""
gui_cleanup_first() { gui_end_lab_instances; }
gui_cleanup_last() {
  [ -n "$task_file" ] && rm -f "$task_file"
  if [ -n "$other_task_file" ]; then
    rm -f "$other_task_file"
    [ -f "$gui_run/saved-leidian.task.ini" ] && mv "$gui_run/saved-leidian.task.ini" "$other_task_file"
  fi
}

# Ids of the program (shell/command_ids.h, automation/run_plan_window.cpp).
cmd_bind_instances=1006
cmd_timer_config=1007
wm_close=16
plan="运行计划"
plan_select_all=102
plan_limit=106
plan_auto_add=107
plan_index=108
timer="定时器配置"
timer_run_time=101
timer_loop=103
shots="$gui_build/screenshots"

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
# ini_value FILE KEY: the value, "<unset>" when the key is missing.
ini_value() { tr -d '\r' <"$1" 2>/dev/null | awk -F= -v k="$2" '$1 == k { sub(/^[^=]*=/, ""); v = $0; found = 1 } END { print found ? v : "<unset>" }'; }
setting_is() { [ "$(ini_value "$gui_settings" "$1")" = "$2" ]; }
task_is() { [ "$(ini_value "$task_file" "$1")" = "$2" ]; }
other_task_is() { [ "$(ini_value "$other_task_file" "$1")" = "$2" ]; }
expect_setting() {
  gui_wait_for 10 setting_is "$1" "$2" || fail "$3: \"$1\" is \"$(ini_value "$gui_settings" "$1")\", not \"$2\""
}
expect_task() {
  gui_wait_for 10 task_is "$1" "$2" || fail "$3: task-file \"$1\" is \"$(ini_value "$task_file" "$1")\", not \"$2\""
}
text_of() { gui_probe text "$1" "$2" 2>/dev/null; }
text_is() { [ "$(text_of "$1" "$2")" = "\"$3\"" ]; }
expect_text() { gui_wait_for 10 text_is "$1" "$2" "$3" || fail "$4: control $2 reads $(text_of "$1" "$2"), not \"$3\""; }
window_gone() { [ -z "$(gui_probe find "$1" 2>/dev/null)" ]; }
close_window() {
  gui_probe post "$1" "$wm_close" 0 0 >/dev/null
  gui_wait_for 15 window_gone "$1" || fail "\"$1\" did not close"
}
# plan_rows: the window list's rows as "check|#|name|title|port|mark", one per line.
plan_rows() { gui_probe list "$plan" 2>/dev/null | tr '\t' '|'; }
plan_rows_are() { [ "$(plan_rows)" = "$1" ]; }
expect_plan_rows() { gui_wait_for 10 plan_rows_are "$1" || fail "$2: rows read
$(plan_rows)
expected
$1"; }
# ticks: the window list's check boxes as one word of 1 and 0.
ticks() { plan_rows | cut -c1 | tr -d '\n'; }
ticks_are() { [ "$(ticks)" = "$1" ]; }
expect_ticks() { gui_wait_for 10 ticks_are "$1" || fail "$2: ticks $(ticks), not $1"; }
loop_box_is() { [ "$(gui_probe checked "$timer" "$timer_loop")" = "$1" ]; }
# compare_layout CAPTION FILE: the window's dump against the expected table.
compare_layout() {
  local expected actual
  expected=$(grep -v '^#' "$here/$2")
  actual=$(gui_probe dump "$1")
  [ "$actual" = "$expected" ] && return 0
  fail "\"$1\" differs from $2 (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
}
# api_call QUERY: the API's answer (GBK) as UTF-8.
api_call() { curl -s --max-time 30 "$api/api?$1" | iconv -f GBK -t UTF-8; }
mode_marks() {
  gui_probe menu "$caption" 2>/dev/null | sed -n -E 's/^ +((\[x\] )?(定时模式|指令模式|中断模式|关闭计划))$/\1/p' | paste -sd'|'
}
mode_marks_are() { [ "$(mode_marks)" = "$1" ]; }
pane1() { gui_probe dump "$caption" 2>/dev/null | sed -n 's/^part 1 -\{0,1\}[0-9]* //p'; }
pane1_matches() { pane1 | grep -qE "$1"; }
bind_caption() { gui_probe menu "$caption" 2>/dev/null | sed -n -E 's/^ +(绑定模拟器.*)$/\1/p'; }
bind_caption_is() { [ "$(bind_caption)" = "$1" ]; }
# main_marks: "name=mark" of the main list's rows, space-separated.
main_marks() { gui_probe list "$caption" 2>/dev/null | awk -F'\t' '{ printf "%s%s=%s", sep, $3, $9; sep = " " }'; }
main_marks_are() { [ "$(main_marks)" = "$1" ]; }

gui_prepare_run run_plan_windows ""
# Plan off, so that nothing bound ever boots; no "taskAutoAdd", so that the
# listing binds nothing by itself; no "taskMax", which opening the window
# must leave unset.
gui_crlf '[mnq]' mnqDefault=xy startType=0 taskType=0 taskRunTime=5 taskRunWhile=1 >"$gui_settings"
task_file="$(dirname "$(dirname "$gui_settings")")/task/xiaoyao.task.ini"
mkdir -p "$(dirname "$task_file")"
# No "index" yet; MEmu_2 explicitly unbound.
gui_crlf '[mnq]' MEmu_2=0 >"$task_file"
# LDPlayer's, which the window writes once the product is switched under it.
other_task_file="$(dirname "$task_file")/leidian.task.ini"
[ -f "$other_task_file" ] && mv "$other_task_file" "$gui_run/saved-leidian.task.ini"

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || { fail "the MEmu instances never showed"; exit 1; }
gui_wait_for 30 bind_caption_is "绑定模拟器（0个）" || fail "bind item reads \"$(bind_caption)\" before binding"

# The four plan-mode items: each writes "taskType" and leaves only its own mark.
# "指令模式" puts its text up at once, replacing the timed text the tick showed.
# No instance is bound yet, so no mode boots anything.
while IFS='|' read -r item value marks; do
  gui_probe menu-command "$caption" 模拟器配置 运行计划 计划模式 "$item" >/dev/null || fail "no menu item $item"
  expect_setting taskType "$value" "$item"
  gui_wait_for 10 mode_marks_are "$marks" || fail "$item: marks read \"$(mode_marks)\", not \"$marks\""
  if [ "$item" = 定时模式 ]; then
    gui_wait_for 15 pane1_matches '^"任务计划：定时模式（5分钟）' || fail "timed mode: pane 1 reads $(pane1)"
  fi
  if [ "$item" = 指令模式 ]; then
    gui_wait_for 5 pane1_matches '^"任务计划：指令模式"$' || fail "command mode: pane 1 reads $(pane1)"
  fi
done <<'EOF'
定时模式|1|[x] 定时模式|指令模式|中断模式|关闭计划
指令模式|2|定时模式|[x] 指令模式|中断模式|关闭计划
中断模式|3|定时模式|指令模式|[x] 中断模式|关闭计划
关闭计划|0|定时模式|指令模式|中断模式|[x] 关闭计划
EOF

# "运行计划": the layout, and what it was filled with.
main_rows=$(gui_probe list "$caption" 2>/dev/null | awk -F'\t' '{ printf "0|%d|%s|%s|%s|\n", NR, $3, $4, $6 }')
gui_probe command "$caption" "$cmd_bind_instances" >/dev/null
gui_wait_window "$plan" 30 || { fail "no window $plan"; exit 1; }
[ "$(gui_probe rect "$plan")" = "50 50 450 445" ] || fail "\"$plan\" at $(gui_probe rect "$plan")"
compare_layout "$plan" expected_run_plan_window.txt
[ "$(gui_probe checked "$plan" "$plan_auto_add")" = 0 ] || fail "auto-add box ticked with no \"taskAutoAdd\""
expect_plan_rows "$main_rows" "filled from the main list"
# The layout's "1" is replaced by "taskMax", here unset.
expect_text "$plan" "$plan_limit" "" "opened"
setting_is taskMax "<unset>" || fail "opening the window set \"taskMax\" to \"$(ini_value "$gui_settings" taskMax)\""

# Bind the first two rows.
gui_probe check "$plan" 0 1 >/dev/null
gui_probe check "$plan" 1 1 >/dev/null
gui_probe click "$plan" 加入计划 >/dev/null || fail "no button 加入计划"
expect_plan_rows "$(printf '%s\n' "$main_rows" | awk -F'|' -v OFS='|' 'NR <= 2 { $1 = 1; $6 = "已记录" } 1')" "after 加入计划"
expect_task MEmu 1 "加入计划"
expect_task MEmu_1 1 "加入计划"
task_is MEmu_2 0 || fail "加入计划 wrote the unticked MEmu_2: $(ini_value "$task_file" MEmu_2)"

# 全选 ticks every row and becomes 反选, which clears them.
gui_probe click "$plan" 全选 >/dev/null
expect_text "$plan" "$plan_select_all" 反选 "全选"
expect_ticks 111 "全选"
gui_probe click "$plan" 反选 >/dev/null
expect_text "$plan" "$plan_select_all" 全选 "反选"
expect_ticks 000 "反选"

# A double click toggles the current row.
gui_probe select "$plan" 2 >/dev/null || fail "row 2 not selected"
gui_probe dblclick "$plan" 2 >/dev/null || fail "no double click posted"
expect_ticks 001 "double click"
gui_probe dblclick "$plan" 2 >/dev/null || fail "no double click posted"
expect_ticks 000 "second double click"

# The auto-add box writes "taskAutoAdd" at each click.
gui_probe click "$plan" 发现新模拟器立即加入计划 >/dev/null
expect_setting taskAutoAdd 1 "auto-add ticked"
gui_probe click "$plan" 发现新模拟器立即加入计划 >/dev/null
expect_setting taskAutoAdd 0 "auto-add cleared"

# The limit box writes "taskMax" at every change, unchecked: 7, cleared, 1, 12.
gui_probe type "$plan" "$plan_limit" 7 >/dev/null
expect_setting taskMax 7 "typed 7"
gui_probe settext "$plan" "$plan_limit" "" >/dev/null || fail "limit box not cleared"
expect_setting taskMax "" "limit box cleared"
gui_probe type "$plan" "$plan_limit" 1 >/dev/null
expect_setting taskMax 1 "typed 1"
gui_probe type "$plan" "$plan_limit" 2 >/dev/null
expect_setting taskMax 12 "typed 2"

# 重置 sets "index" to 0 and says so.
gui_probe click "$plan" 重置 >/dev/null
expect_task index 0 "重置"
expect_text "$plan" "$plan_index" "当前运行排序：0" "重置"
gui_screenshot "$shots/run_plan_window.png" || fail "no screenshot of $plan"
echo "screenshot: $shots/run_plan_window.png"
close_window "$plan"

# The monitor's next cycle marks the bound rows and counts them in the menu.
gui_wait_for 20 main_marks_are "MEmu=√ MEmu_1=√ MEmu_2=" || fail "main list marks: $(main_marks)"
gui_wait_for 20 bind_caption_is "绑定模拟器（2个）" || fail "bind item reads \"$(bind_caption)\" after binding two"

# Opened again: bound rows are listed, the index and limit are as stored.
sed -i 's/^index=.*/index=7\r/' "$task_file"
task_is index 7 || fail "could not set index in $task_file"
gui_probe command "$caption" "$cmd_bind_instances" >/dev/null
gui_wait_window "$plan" 30 || { fail "no window $plan the second time"; exit 1; }
expect_plan_rows "$(printf '%s\n' "$main_rows" | awk -F'|' -v OFS='|' 'NR <= 2 { $6 = "已列入" } 1')" "reopened"
expect_text "$plan" "$plan_index" "当前运行排序：7" "reopened"
expect_text "$plan" "$plan_limit" 12 "reopened"
[ "$(gui_probe checked "$plan" "$plan_auto_add")" = 0 ] || fail "auto-add box ticked with \"taskAutoAdd\" 0"
# Unbinding the second row; binding the first again still writes and says so.
gui_probe check "$plan" 1 1 >/dev/null
gui_probe click "$plan" 删除计划 >/dev/null || fail "no button 删除计划"
expect_task MEmu_1 0 "删除计划"
gui_probe check "$plan" 1 0 >/dev/null
gui_probe check "$plan" 0 1 >/dev/null
gui_probe click "$plan" 加入计划 >/dev/null
expect_plan_rows "$(printf '%s\n' "$main_rows" | awk -F'|' -v OFS='|' 'NR == 1 { $1 = 1; $6 = "已记录" } NR == 2 { $6 = "已去除" } 1')" "after 删除计划 and 加入计划 again"
expect_task MEmu 1 "加入计划 again"
# The task file written is the selected product's at the click, not at the opening.
[ "$(api_call "method=setType&type=1")" = "1|调用成功" ] || fail "setType to LDPlayer failed"
gui_probe check "$plan" 0 0 >/dev/null
gui_probe check "$plan" 2 1 >/dev/null
gui_probe click "$plan" 加入计划 >/dev/null
gui_wait_for 10 other_task_is MEmu_2 1 ||
  fail "加入计划 after the switch: LDPlayer's MEmu_2 is \"$(ini_value "$other_task_file" MEmu_2)\""
task_is MEmu_2 0 || fail "加入计划 after the switch wrote MEmu's task file: $(ini_value "$task_file" MEmu_2)"
[ "$(api_call "method=setType&type=3")" = "1|调用成功" ] || fail "setType back to MEmu failed"
close_window "$plan"
gui_wait_for 20 bind_caption_is "绑定模拟器（1个）" || fail "bind item reads \"$(bind_caption)\" after unbinding one"

# "定时器配置": filled from the settings; 保存 stores the text as typed and a
# clear loop box as "0", then closes.
gui_probe command "$caption" "$cmd_timer_config" >/dev/null
gui_wait_window "$timer" 30 || { fail "no window $timer"; exit 1; }
[ "$(gui_probe rect "$timer")" = "50 50 268 137" ] || fail "\"$timer\" at $(gui_probe rect "$timer")"
compare_layout "$timer" expected_timer_window.txt
expect_text "$timer" "$timer_run_time" 5 "opened"
loop_box_is 1 || fail "loop box clear with \"taskRunWhile\" 1"
gui_probe settext "$timer" "$timer_run_time" "" >/dev/null
gui_probe type "$timer" "$timer_run_time" 2.5 >/dev/null
gui_probe click "$timer" 完成后重新循环 >/dev/null
gui_wait_for 10 loop_box_is 0 || fail "loop box still ticked after a click"
setting_is taskRunTime 5 || fail "typing stored \"taskRunTime\" before 保存"
gui_screenshot "$shots/timer_config_window.png" || fail "no screenshot of $timer"
echo "screenshot: $shots/timer_config_window.png"
gui_probe click "$timer" 保存 >/dev/null || fail "no button 保存"
gui_wait_for 15 window_gone "$timer" || fail "保存 did not close \"$timer\""
expect_setting taskRunTime 2.5 "保存"
expect_setting taskRunWhile 0 "保存 with the loop box clear"

# Closed any other way, the window stores nothing.
gui_probe command "$caption" "$cmd_timer_config" >/dev/null
gui_wait_window "$timer" 30 || { fail "no window $timer the second time"; exit 1; }
expect_text "$timer" "$timer_run_time" 2.5 "reopened"
gui_probe type "$timer" "$timer_run_time" 9 >/dev/null
gui_probe click "$timer" 完成后重新循环 >/dev/null
gui_wait_for 10 loop_box_is 1 || fail "loop box not ticked after a click"
close_window "$timer"
setting_is taskRunTime 2.5 || fail "closing stored \"taskRunTime\" $(ini_value "$gui_settings" taskRunTime)"
setting_is taskRunWhile 0 || fail "closing stored \"taskRunWhile\" $(ini_value "$gui_settings" taskRunWhile)"

echo "$failures failure(s)"

#!/usr/bin/env bash
# run_plan_names_gui_test.sh BUILD_DIR
# "运行计划" binds an instance whose name holds a letter that code page 936
# lacks (an LDPlayer instance folder named so by its user): the task file gets
# the name the list monitor reads it by, so the main list marks that row.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

extra=""
task_file=""
saved_task=""
gui_cleanup_last() {
  [ -n "$extra" ] && rm -rf "$extra"
  if [ -n "$task_file" ]; then
    rm -f "$task_file"
    [ -f "$saved_task" ] && mv "$saved_task" "$task_file"
  fi
}

cmd_bind_instances=1006
plan="运行计划"
name="leidianö"
# The name as the program holds it: 0xFF and four bytes carrying U+00F6.
name_bytes=$'leidian\xff\x81\x81\x90\x87'
mark_of() { gui_list_row "$caption" "$name" | cut -f9; }
marked() { [ "$(mark_of)" = "√" ]; }

gui_prepare_run run_plan_names ""
gui_crlf '[mnq]' mnqDefault=ld startType=0 taskType=0 >"$gui_settings"
vms="$WINEPREFIX/drive_c/lab/LDPlayer/vms"
[ -d "$vms/leidian0" ] || { fail "no lab LDPlayer instance leidian0"; exit 1; }
extra="$vms/$name"
rm -rf "$extra"
cp -r "$vms/leidian0" "$extra"
task_file="$(dirname "$(dirname "$gui_settings")")/task/leidian.task.ini"
saved_task="$gui_run/saved-leidian.task.ini"
mkdir -p "$(dirname "$task_file")"
[ -f "$task_file" ] && mv "$task_file" "$saved_task"

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" "$name" . 30 >/dev/null || { fail "no row $name in the main list"; exit 1; }
[ -z "$(mark_of)" ] || fail "$name marked before binding: $(mark_of)"

gui_probe command "$caption" "$cmd_bind_instances" >/dev/null
gui_wait_window "$plan" 30 || { fail "no window $plan"; exit 1; }
row=$(gui_probe list "$plan" 2>/dev/null | awk -F'\t' -v n="$name" '$3 == n { print NR - 1 }')
[ -n "$row" ] || { fail "no row $name in $plan: $(gui_probe list "$plan" | cut -f3 | paste -sd,)"; exit 1; }
gui_probe check "$plan" "$row" 1 >/dev/null
gui_wait_for 10 eval '[ "$(gui_probe list "$plan" | sed -n "$((row + 1))p" | cut -f1)" = 1 ]' || fail "row $row not ticked"
gui_probe click "$plan" 加入计划 >/dev/null || fail "no button 加入计划"
gui_wait_for 10 eval 'LC_ALL=C grep -aq "^$name_bytes=1"$'"'"'\r'"'"'"$" "$task_file"' ||
  fail "the task file holds no key for $name: $(LC_ALL=C grep -a = "$task_file" 2>/dev/null | od -c | head -5)"
gui_wait_for 20 marked || fail "the main list does not mark $name: \"$(mark_of)\""
echo "$failures failure(s)"

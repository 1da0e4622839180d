#!/usr/bin/env bash
# run_plan_gui_test.sh BUILD_DIR
# The timed run plan on the real program: four lab MEmu instances bound to
# the plan (Nox counts every instance as running, so not Nox), a limit of two
# and a run time of six seconds. Read from outside: never more than two run at
# once, "index" advances to the end, every instance is started once and closed
# after its run time, and status pane 1 shows the tick's text.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

task_file=""
gui_cleanup_first() { gui_end_lab_instances; }
gui_cleanup_last() {
  [ -n "$task_file" ] && rm -f "$task_file"
  # Back to the lab that the other tests expect.
  gui_lab_setup || failures=$((failures + 1))
}

gui_lab_setup --ld 3 --memu 4 --nox 3 || { failures=1; exit 1; }
gui_prepare_run run_plan ""
gui_crlf '[mnq]' mnqDefault=xy startType=0 taskType=1 taskMax=2 taskRunTime=0.1 taskRunWhile=0 >"$gui_settings"
task_file="$(dirname "$(dirname "$gui_settings")")/task/xiaoyao.task.ini"
mkdir -p "$(dirname "$task_file")"
gui_crlf '[mnq]' index=0 MEmu=1 MEmu_1=1 MEmu_2=1 MEmu_3=1 >"$task_file"
mkdir -p "$gui_run/adb"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
launches="$WINEPREFIX/drive_c/lab/Microvirt/MEmu/launches.log"

gui_start_devsim 21503 21513 21523 21533 || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }

index() { tr -d '\r' <"$task_file" | sed -n 's/^index=//p'; }
most=0 ran="" status_seen=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  list=$(gui_probe list "$caption" 2>/dev/null)
  running=$(printf '%s\n' "$list" | awk -F'\t' '$5 == "开机中"' | wc -l)
  [ "$running" -gt "$most" ] && most=$running
  for name in $(printf '%s\n' "$list" | awk -F'\t' '$5 == "开机中" { print $3 }'); do
    case " $ran " in *" $name "*) ;; *) ran="$ran $name" ;; esac
  done
  if [ -z "$status_seen" ]; then
    pane=$(gui_probe dump "$caption" 2>/dev/null | sed -n 's/^part 1 [0-9]* "\(.*\)"$/\1/p')
    printf '%s\n' "$pane" | grep -qE '^任务计划：定时模式（0\.1分钟）  已开机[0-2]个，限制2个，进度:(0|25|50|75|100)%$' &&
      status_seen=$pane
  fi
  [ "$(index)" = 4 ] && [ "$running" -eq 0 ] && [ -n "$ran" ] && break
  sleep 0.3
done

[ "$(index)" = 4 ] || fail "index is $(index), not 4"
[ "$most" -le 2 ] || fail "$most instances ran at once with a limit of 2"
[ "$most" -ge 1 ] || fail "no instance was ever seen running"
[ "$running" -eq 0 ] || fail "$running instance(s) still running after their run time"
for name in MEmu MEmu_1 MEmu_2 MEmu_3; do
  count=$(tr -d '\r' <"$launches" 2>/dev/null | grep -cx "$name")
  [ "$count" -eq 1 ] || fail "$name started $count time(s)"
done
[ -n "$status_seen" ] || fail "status pane 1 never showed the timed plan's text (last: $pane)"
echo "seen running:$ran; at most $most at once; status: $status_seen"
gui_screenshot "$gui_build/screenshots/run_plan.png" || true
echo "$failures failure(s)"

#!/usr/bin/env bash
# shell_commands_gui_test.sh BUILD_DIR
# The main window's own commands on the real program, driven from outside:
# the instance popup's enabled items, checking selected rows, the double
# click, "开机" and "关机" on two checked MEmu instances (the window answering
# while the closes run), the close question's three answers and the
# notification icon that brings a hidden window back, also after Explorer
# started again ("TaskbarCreated"). "关机" runs a second
# time while the lab's MEmu tool hangs (its hang switch read from a file), so
# that each close waits the tool limit: a close on the UI thread would stop
# the window.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

hang_file=""
gui_cleanup_first() {
  [ -n "$hang_file" ] && rm -f "$hang_file"
  gui_end_lab_instances
}

# Ids and messages of the program (shell/command_ids.h, shell/main_window.h).
cmd_check_selected=1021
cmd_uncheck_selected=1022
wm_close=16
wm_keydown=256
vk_escape=27
wm_lbuttonup=514
wm_rbuttonup=517
msg_tray_icon=$((0x8000 + 5))
tray_id=1
question="是否最小化系统？"

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
checks() { gui_probe list "$caption" 2>/dev/null | cut -f1 | tr -d '\n'; }
checks_are() { [ "$(checks)" = "$1" ]; }
popup_open() { gui_probe popup "$caption" >/dev/null 2>&1; }
popup_closed() { ! popup_open; }
question_gone() { ! gui_probe dialogs "$caption" 2>/dev/null | grep -q ' visible$'; }
visibility_is() { [ "$(gui_probe find "$caption" 2>/dev/null)" = "$1" ]; }

# expect_popup LABEL ROW EXPECTED [SHOT]: right-clicks ROW, then the popup's items
# with [disabled] marks, joined by "|", must read EXPECTED; Escape closes it.
expect_popup() {
  local label=$1 row=$2 want=$3 shot=${4:-} got=""
  gui_probe rclick "$caption" "$row" >/dev/null || { fail "$label: right click not posted"; return; }
  if ! gui_wait_for 15 popup_open; then
    fail "$label: no popup"
    return
  fi
  got=$(gui_probe popup "$caption" | sed -n 's/^  //p' | paste -sd'|')
  [ "$got" = "$want" ] || fail "$label: popup reads \"$got\", expected \"$want\""
  [ -n "$shot" ] && { gui_screenshot "$shot" || fail "no screenshot $shot"; }
  gui_probe post "$caption" "$wm_keydown" "$vk_escape" 0 >/dev/null
  gui_wait_for 10 popup_closed || fail "$label: the popup stayed open after Escape"
}

# answer BUTTON: presses BUTTON of the close question, once it shows.
answer() {
  gui_wait_for 15 gui_probe answer "$caption" "$question" "$1" 2>/dev/null || fail "no close question to answer $1"
}

gui_prepare_run shell_commands ""
gui_crlf '[mnq]' mnqDefault=xy startType=0 >"$gui_settings"
mkdir -p "$gui_run/adb"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
hang_file="$gui_run/hang.txt"
: >"$hang_file"
# Wine's Z: drive is the Linux root; the program's children inherit the variable.
MNQ_LAB_HANG="@Z:${hang_file//\//\\}"
export MNQ_LAB_HANG

# The devices answer only when told: 正在开机中 lasts until the test has seen it.
gui_start_devsim --unbooted 21503 21513 || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"

# The popup's items follow the selection and the check boxes.
gui_probe select "$caption" 0 1 >/dev/null || fail "rows not selected"
expect_popup "rows selected, none checked" 0 \
  "勾选框选区域|取消勾选区域|-|[disabled] 查看当前包名|[disabled] 获取屏幕快照" "$gui_build/screenshots/popup.png"

# Checking the selected rows goes through the model: the view shows it.
gui_probe select "$caption" 0 1 >/dev/null
gui_probe command "$caption" "$cmd_check_selected" >/dev/null
gui_wait_for 10 checks_are 110 || fail "check selected: checks $(checks), expected 110"
gui_probe select "$caption" 1 >/dev/null
gui_probe command "$caption" "$cmd_uncheck_selected" >/dev/null
gui_wait_for 10 checks_are 100 || fail "uncheck selected: checks $(checks), expected 100"

gui_probe select "$caption" >/dev/null
expect_popup "a row checked, none selected" -1 \
  "[disabled] 勾选框选区域|[disabled] 取消勾选区域|-|查看当前包名|获取屏幕快照"

# A double click toggles the focused row's check box.
gui_probe select "$caption" 2 >/dev/null || fail "row 2 not selected"
gui_probe dblclick "$caption" 2 >/dev/null || fail "no double click posted"
gui_wait_for 10 checks_are 101 || fail "double click: checks $(checks), expected 101"
gui_probe dblclick "$caption" 2 >/dev/null || fail "no double click posted"
gui_wait_for 10 checks_are 100 || fail "second double click: checks $(checks), expected 100"

# 开机 boots the two checked rows, 关机 closes them while the window answers.
gui_probe check "$caption" 1 1 >/dev/null || fail "row 1 not checked"
gui_wait_for 10 checks_are 110 || fail "check verb: checks $(checks), expected 110"
gui_probe click "$caption" "开机" >/dev/null || fail "no button 开机"
gui_wait_row "$caption" MEmu_1 $'\t正在开机中\t' 30 >/dev/null || fail "MEmu_1 never showed 正在开机中"
gui_screenshot "$gui_build/screenshots/main_window_booting.png" || fail "no screenshot of the booting window"
for port in 21503 21513; do gui_lab_tool devsimctl "$port" boot || fail "devicesim $port did not boot"; done
for name in MEmu MEmu_1; do
  gui_track_feedback "$caption" "$name" '^开机完成$' 90 >/dev/null || fail "$name did not boot"
done
for name in MEmu MEmu_1; do
  gui_wait_row "$caption" "$name" $'\t开机中\t' 30 >/dev/null || fail "$name never showed 开机中"
done
[ -z "$(gui_feedback "$caption" MEmu_2)" ] || fail "MEmu_2 was not checked but shows $(gui_feedback "$caption" MEmu_2)"

gui_probe click "$caption" "关机" >/dev/null || fail "no button 关机"
for name in MEmu MEmu_1; do
  gui_wait_row "$caption" "$name" $'\t已关机\t' 60 >/dev/null || fail "$name not closed: $(gui_list_row "$caption" "$name")"
done
# Again with the MEmu tool hung: each close waits for it up to the tool limit,
# and the window answers meanwhile.
printf 'MEmuManage\r\n' >"$hang_file"
gui_probe click "$caption" "关机" >/dev/null || fail "no button 关机"
slowest=0
for _ in $(seq 1 10); do
  ms=$(gui_probe ping "$caption" 2000) || { fail "the window did not answer within 2 s while closing"; break; }
  [ "$ms" -gt "$slowest" ] && slowest=$ms
  sleep 0.5
done
echo "slowest of 10 answers while the closes waited: $slowest ms"
: >"$hang_file"

# The close question. Cancel: nothing happens.
[ "$(gui_probe tray "$caption" "$tray_id")" = present ] || fail "no notification icon"
[ "$(gui_probe tray "$caption" $((tray_id + 1)))" = absent ] || fail "the probe sees icons that are not there"
gui_probe post "$caption" "$wm_close" 0 0 >/dev/null
answer cancel
gui_wait_for 10 question_gone || fail "the close question stayed after cancel"
visibility_is visible || fail "cancel hid the window"
# Yes: hidden, the icon stays; only its left click brings the window back.
gui_probe post "$caption" "$wm_close" 0 0 >/dev/null
answer yes
gui_wait_for 10 visibility_is hidden || fail "yes did not hide the window"
gui_program_alive || fail "yes ended the program"
[ "$(gui_probe tray "$caption" "$tray_id")" = present ] || fail "the icon went with the hidden window"
# Posted messages keep their order: the question shows once the right click was handled.
gui_probe post "$caption" "$msg_tray_icon" "$tray_id" "$wm_rbuttonup" >/dev/null
gui_probe post "$caption" "$wm_close" 0 0 >/dev/null
answer yes
gui_wait_for 10 question_gone || fail "the close question stayed after yes"
visibility_is hidden || fail "a right click on the icon showed the window"
gui_probe post "$caption" "$msg_tray_icon" "$tray_id" "$wm_lbuttonup" >/dev/null
gui_wait_for 10 visibility_is visible || fail "a left click on the icon did not show the window"
# Explorer started again: the icon is lost and comes back with "TaskbarCreated",
# also while the window is hidden, and its click still shows the window.
gui_probe post "$caption" "$wm_close" 0 0 >/dev/null
answer yes
gui_wait_for 10 visibility_is hidden || fail "yes did not hide the window before the restart"
gui_probe taskbar-restart "$caption" "$tray_id" >/dev/null || fail "the icon could not be taken away"
tray_present() { [ "$(gui_probe tray "$caption" "$tray_id")" = present ]; }
gui_wait_for 10 tray_present || fail "the icon did not come back after TaskbarCreated"
gui_probe post "$caption" "$msg_tray_icon" "$tray_id" "$wm_lbuttonup" >/dev/null
gui_wait_for 10 visibility_is visible || fail "a left click on the icon added again did not show the window"
# No: the program ends.
gui_probe post "$caption" "$wm_close" 0 0 >/dev/null
answer no
program_ended() { ! gui_program_alive; }
gui_wait_for 10 program_ended || fail "no did not end the program within 10 s"
gui_program_pgid=""

# No product selected: an empty list, nothing in the popup to work on.
gui_end_lab_instances
gui_wait_port_free 8088 30 || fail "port 8088 still taken"
gui_crlf '[mnq]' startType=0 >"$gui_settings"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl-empty.log"
gui_wait_window "$caption" 90 || { failures=$((failures + 1)); exit 1; }
[ -z "$(gui_probe list "$caption")" ] || fail "the list is not empty without a product"
expect_popup "empty list" -1 \
  "[disabled] 勾选框选区域|[disabled] 取消勾选区域|-|[disabled] 查看当前包名|[disabled] 获取屏幕快照"
echo "$failures failure(s)"

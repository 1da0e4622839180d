#!/usr/bin/env bash
# apk_install_gui_test.sh BUILD_DIR
# The batch APK install window on the real program, driven from outside with
# the lab's MEmu instances: two of three running, each with a device
# simulator. Its layout against expected_apk_install_window.txt; files
# dragged onto the file list from another process (an OLE drag with CF_HDROP,
# as Explorer drags); the popup's enabling rule; select all; two files
# installed on two ticked instances in the order A1, B1, A2, B2, each path one
# argument. A second run has the lab's adb hang on its first install, so that
# the window is seen mid-run: the close refused, a drop and an untick taking
# effect. A third run takes paths as users have them (characters that code
# page 936 lacks, "%WINDIR%", "&", a path past 1,023 characters) to the device
# unchanged and shows a refused package as 安装失败. Last, LDPlayer selected
# refuses the install, and the window closes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

hang_file=""
gui_cleanup_first() {
  [ -n "$hang_file" ] && rm -f "$hang_file"
  gui_end_lab_instances
}

window="批量安装APK"
closing="安装中，请勿关闭窗口"
ld_refusal="由于雷电模拟器对adb的支持效果不佳，目前尚未开通！"
# Control ids and messages of the window (device/apk_install_window.cpp).
id_select_all=105
wm_close=16
wm_keydown=256
vk_return=13
vk_escape=27
vk_down=40

# The rows of the file list (0) or the target list (1): check, TAB, the cells.
rows() { WIN_PROBE_LIST=$1 gui_probe list "$window" 2>/dev/null; }
rows_are() { [ "$(rows "$1")" = "$2" ]; }
files_are() { gui_wait_for 15 rows_are 0 "$1"; }
popup_open() { gui_probe popup "$window" >/dev/null 2>&1; }
popup_closed() { ! popup_open; }
popup_items() { gui_probe popup "$window" | sed -n 's/^  //p' | paste -sd'|'; }
select_all_reads() { [ "$(gui_probe text "$window" "$id_select_all")" = "\"$1\"" ]; }
answer_box() { gui_probe answer "$window" "$1" ok >/dev/null 2>&1; }
window_gone() { [ -z "$(gui_probe find "$window" 2>/dev/null)" ]; }
drop() { timeout -k 5 60 "$gui_wine" "$gui_build/tests/gui/file_drop.exe" "$window" "$@" </dev/null; }
win() { gui_winpath "$1"; }
# A path as the list verb prints it.
listed() { printf '%s' "${1//\\/\\\\}"; }
# The installs that the lab's adb started, in order: "PORT PATH" per line.
installs() {
  tr -d '\r' <"$gui_run/adb/adb-runs.log" 2>/dev/null |
    LC_ALL=C sed -nE -e 's/^[0-9]+ start .* -s 127\.0\.0\.1:([0-9]+) install -r "([^"]*)".*/\1 \2/p;t' \
      -e 's/^[0-9]+ start .* -s 127\.0\.0\.1:([0-9]+) install -r ([^ ]*).*/\1 \2/p'
}
# The runs of the lab's adb still going: "PID COMMAND LINE" per line.
open_runs() {
  tr -d '\r' <"$gui_run/adb/adb-runs.log" 2>/dev/null |
    awk '$2 == "start" { line[$1] = $0 } $2 == "end" { delete line[$1] } END { for (p in line) print line[p] }'
}
# The install requests that reached the device on PORT, fields TAB-separated.
device_installs() { gui_lab_tool devsimctl "$1" log | tr -d '\r' | LC_ALL=C grep -a $'^install\t'; }

# expect_popup LABEL ROW EXPECTED: right-clicks the file row, the popup must
# read EXPECTED; leaves it open.
expect_popup() {
  gui_probe rclick "$window" "$2" >/dev/null || { fail "$1: right click not posted"; return 1; }
  gui_wait_for 15 popup_open || { fail "$1: no popup"; return 1; }
  local got
  got=$(popup_items)
  [ "$got" = "$3" ] || fail "$1: popup reads \"$got\", expected \"$3\""
}
# pick KEYS...: presses keys in the open popup, which must close then.
pick() {
  local key
  for key in "$@"; do gui_probe post "$window" "$wm_keydown" "$key" 0 >/dev/null; done
  gui_wait_for 10 popup_closed || fail "the popup stayed open"
}

gui_prepare_run apk_install ""
gui_crlf '[mnq]' mnqDefault=xy startType=0 >"$gui_settings"
mkdir -p "$gui_run/adb" "$gui_run/apks/folder"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
printf 'PK first' >"$gui_run/apks/a 1.apk"
printf 'PK upper' >"$gui_run/apks/b.APK"
printf 'PK second' >"$gui_run/apks/c.apk"
printf 'PK late' >"$gui_run/apks/d.apk"
a1=$(win "$gui_run/apks/a 1.apk")
c=$(win "$gui_run/apks/c.apk")
d=$(win "$gui_run/apks/d.apk")
la1=$(listed "$a1")
lc=$(listed "$c")
ld=$(listed "$d")
hang_file="$gui_run/hang.txt"
: >"$hang_file"
MNQ_LAB_HANG="@$(win "$hang_file")"
export MNQ_LAB_HANG

# MEmu and MEmu_1 run with their devices; MEmu_2 stays off.
gui_start_devsim 21503 21513 || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done
for name in MEmu MEmu_1; do
  curl -s --max-time 30 -o /dev/null "$api/api?method=start&id=$name" || fail "start $name not answered"
done
for name in MEmu MEmu_1; do
  gui_wait_row "$caption" "$name" $'\t开机中\t' 60 >/dev/null || fail "$name never ran"
done

gui_probe click "$caption" "批量安装" >/dev/null || fail "no button 批量安装"
gui_wait_window "$window" 30 || { failures=$((failures + 1)); exit 1; }

# The layout: the window, then each list view in turn.
expected=$(grep -v '^#' "$here/expected_apk_install_window.txt")
actual=$(gui_probe rect "$window"; gui_probe dump "$window"; echo "second list"
         WIN_PROBE_LIST=1 gui_probe dump "$window" | grep -E '^(listview|listfont|column) ')
if [ "$actual" != "$expected" ]; then
  fail "the window differs from expected_apk_install_window.txt"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
fi

# The target list: the running instances only, as the instance list shows them.
want=""
n=0
for name in MEmu MEmu_1; do
  n=$((n + 1))
  row=$(gui_list_row "$caption" "$name")
  want+="0"$'\t'"$n"$'\t'"$name"$'\t'"$(cut -f4 <<<"$row")"$'\t'"$(cut -f6 <<<"$row")"$'\t'$'\n'
done
want=${want%$'\n'}
# The first read is the one that counts: the message keeps it, with the
# probe's exit code and what it said, not a later read.
targets=$(WIN_PROBE_LIST=1 gui_probe list "$window" 2>"$gui_run/targets.err")
probe_rc=$?
[ "$targets" = "$want" ] ||
  fail "target list (probe exit $probe_rc, said: $(tr '\n' ' ' <"$gui_run/targets.err")): $(tr '\t\n' ' |' <<<"$targets"), expected $(tr '\t\n' ' |' <<<"$want"); read again: $(rows 1 | tr '\t\n' ' |')"

# No current row: a right click shows no menu. The posted click of 全选 is
# handled after the right click, popup or not.
[ -z "$(rows 0)" ] || fail "the file list does not start empty"
gui_probe rclick "$window" -1 >/dev/null
gui_probe click "$window" "全选" >/dev/null
gui_wait_for 10 select_all_reads "取消全选" || fail "全选 did not turn into 取消全选"
popup_closed || { fail "a right click on the empty file list showed a menu"; pick "$vk_escape"; }

# Select all ticks every target row; its caption is its only state.
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 11 ]' || fail "全选 ticked: $(rows 1 | cut -f1 | tr -d '\n')"
gui_probe click "$window" "取消全选" >/dev/null
gui_wait_for 10 select_all_reads "全选" || fail "取消全选 did not turn back"
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 00 ]' || fail "取消全选 left ticks: $(rows 1 | cut -f1 | tr -d '\n')"
WIN_PROBE_LIST=1 gui_probe check "$window" 0 1 >/dev/null
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 10 ]' || fail "row 0 not ticked by hand"
select_all_reads "全选" || fail "a tick by hand changed the caption of 全选"

# One drop of a file, an upper-case name and a folder: one row.
out=$(drop "$a1" "$(win "$gui_run/apks/b.APK")" "$(win "$gui_run/apks/folder")") || fail "drop 1: $out"
files_are "0"$'\t'"1"$'\t'"$la1"$'\t'$'\t' || fail "after drop 1 the file list reads: $(rows 0)"
echo "drop 1 ($out): $(rows 0 | wc -l) row(s)"
out=$(drop "$c") || fail "drop 2: $out"
files_two="0"$'\t'"1"$'\t'"$la1"$'\t'$'\t'$'\n'"0"$'\t'"2"$'\t'"$lc"$'\t'$'\t'
files_are "$files_two" || fail "after drop 2 the file list reads: $(rows 0)"

# The popup over file row 1: 设置自动运行 marks it, then only 取消自动运行 is offered.
expect_popup "unmarked row" 1 "设置自动运行|[disabled] 取消自动运行" &&
  { gui_screenshot "$gui_run/popup.png" || fail "no screenshot"; pick "$vk_down" "$vk_return"; }
gui_wait_for 10 eval '[ "$(rows 0 | sed -n 2p | cut -f4)" = "√" ]' || fail "设置自动运行 did not mark row 1: $(rows 0)"
expect_popup "marked row" 1 "[disabled] 设置自动运行|取消自动运行" && pick "$vk_down" "$vk_down" "$vk_return"
gui_wait_for 10 eval '[ -z "$(rows 0 | sed -n 2p | cut -f4)" ]' || fail "取消自动运行 left row 1: $(rows 0)"
gui_screenshot "$gui_run/window_with_rows.png" || fail "no screenshot"

# Run 1: both ticked; files outer, instances inner.
WIN_PROBE_LIST=1 gui_probe check "$window" 1 1 >/dev/null
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 11 ]' || fail "rows not both ticked"
gui_probe click "$window" "确定安装" >/dev/null
gui_wait_for 60 eval '[ "$(rows 0 | cut -f5 | paste -sd,)" = 安装完成,安装完成 ]' || fail "run 1 never ended: $(rows 0)"
gui_wait_for 10 eval '[ "$(rows 1 | cut -f6 | paste -sd,)" = 安装完成,安装完成 ]' || fail "run 1 targets: $(rows 1)"
want=$(printf '%s\n' "21503 $a1" "21513 $a1" "21503 $c" "21513 $c")
[ "$(installs)" = "$want" ] || fail "run 1 installed: $(installs | paste -sd'|')"
for port in 21503 21513; do
  got=$(device_installs "$port")
  [ "$got" = "install"$'\t'"-r"$'\t'"$a1"$'\n'"install"$'\t'"-r"$'\t'"$c" ] ||
    fail "device $port got: $(tr '\t\n' ' |' <<<"$got")"
done

# Run 2: the lab's adb hangs on the first connect, which holds the run at
# A's turn for file 1 until the test ends that tool (or the program gives it
# up after its 30 s command limit): the checks below must fit in that time.
printf 'adb\r\n' >"$hang_file"
gui_probe click "$window" "确定安装" >/dev/null
gui_wait_for 30 eval '[ -n "$(open_runs)" ]' || fail "run 2 started no adb"
: >"$hang_file"
held=$SECONDS
hung=$(open_runs)
grep -q " connect 127\.0\.0\.1:21503 " <<<"$hung" || fail "the run did not start with A's connect: $hung"
running="0"$'\t'"1"$'\t'"$la1"$'\t'$'\t'"安装中"$'\n'"0"$'\t'"2"$'\t'"$lc"$'\t'$'\t'"安装完成"
gui_wait_for 10 rows_are 0 "$running" || fail "file list mid-run: $(rows 0)"
gui_wait_for 10 eval '[ "$(rows 1 | cut -f6 | paste -sd,)" = 安装第1个,安装完成 ]' || fail "targets mid-run: $(rows 1)"
# The close is refused with a warning that has no title.
gui_probe post "$window" "$wm_close" 0 0 >/dev/null
gui_wait_for 15 eval 'gui_probe dialogs "$window" | grep -qx "\"\" visible"' || fail "no untitled box on close"
gui_screenshot "$gui_run/close_refused.png" || fail "no screenshot"
gui_wait_for 15 answer_box "$closing" || fail "no box \"$closing\""
[ "$(gui_probe find "$window")" = visible ] || fail "the window went on a close during the run"
# A drop during the run is listed and left out of it; B unticked now is skipped from its next turn.
out=$(drop "$d") || fail "drop 3: $out"
gui_wait_for 15 eval '[ "$(rows 0 | wc -l)" -eq 3 ]' || fail "no row for the drop during the run: $(rows 0)"
WIN_PROBE_LIST=1 gui_probe check "$window" 1 0 >/dev/null
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 10 ]' || fail "B not unticked"
gui_screenshot "$gui_run/during_run.png" || fail "no screenshot"
[ -n "$(open_runs)" ] || fail "the hung connect ended before the checks were done"
echo "the run was held $((SECONDS - held)) s for the checks"
# Ends the hung tool by its process id; without its answer A's install is left out.
hung_pid=${hung%% *}
[ -n "$(open_runs)" ] && timeout -k 5 60 "$gui_wine" taskkill /F /PID "$hung_pid" </dev/null >/dev/null 2>&1
done_rows="0"$'\t'"1"$'\t'"$la1"$'\t'$'\t'"安装完成"$'\n'"0"$'\t'"2"$'\t'"$lc"$'\t'$'\t'"安装完成"$'\n'"0"$'\t'"3"$'\t'"$ld"$'\t'$'\t'
gui_wait_for 60 rows_are 0 "$done_rows" || fail "run 2 never ended: $(rows 0)"
gui_wait_for 10 eval '[ "$(rows 1 | cut -f6 | paste -sd,)" = 安装完成,安装完成 ]' || fail "targets after run 2: $(rows 1)"
want=$(printf '%s\n' "21503 $a1" "21513 $a1" "21503 $c" "21513 $c" "21503 $c")
[ "$(installs)" = "$want" ] || fail "run 2 installed: $(installs | paste -sd'|')"

# Run 3: names as users have them, each reaching the device as the file on
# disk: a letter and a Hangul name that code page 936 lacks, a GBK folder with
# a blank, what cmd would expand or split, and a path past 1,023 characters.
# The last file is no package: its target shows 安装失败, the file 安装完成.
long_dir="$gui_run/apks/long"
for part in 1 2 3 4 5; do long_dir+="/$(printf "%0200d" "$part")"; done
mkdir -p "$gui_run/apks/Jörg" "$gui_run/apks/我的 游戏" "$long_dir"
names=("Jörg/ö 1.apk" "게임.apk" "我的 游戏/游戏.apk" "x%WINDIR%y.apk" "a & b^!(c).apk" "${long_dir#"$gui_run/apks/"}/long.apk")
paths=()
for i in "${!names[@]}"; do
  printf 'PK package %s' "$i" >"$gui_run/apks/${names[$i]}"
  paths+=("$(win "$gui_run/apks/${names[$i]}")")
done
printf 'not a package' >"$gui_run/apks/text.apk"
paths+=("$(win "$gui_run/apks/text.apk")")
[ "${#paths[5]}" -gt 1023 ] || fail "the long path has only ${#paths[5]} characters"
out=$(drop "${paths[@]}") || fail "drop 4: $out"
gui_wait_for 15 eval '[ "$(rows 0 | wc -l)" -eq 10 ]' || fail "drop 4 listed: $(rows 0 | wc -l) rows"
gui_lab_tool devsimctl 21503 reset >/dev/null || fail "device A not reset"
WIN_PROBE_LIST=1 gui_probe check "$window" 0 1 >/dev/null
gui_wait_for 10 eval '[ "$(rows 1 | cut -f1 | tr -d "\n")" = 10 ]' || fail "run 3: not only A ticked: $(rows 1 | cut -f1)"
gui_probe click "$window" "确定安装" >/dev/null
gui_wait_for 90 eval '[ "$(rows 0 | cut -f5 | sort -u)" = 安装完成 ]' || fail "run 3 never ended: $(rows 0 | cut -f5 | paste -sd,)"
gui_wait_for 10 eval '[ "$(rows 1 | cut -f6 | paste -sd,)" = 安装失败,安装完成 ]' ||
  fail "run 3 targets: $(rows 1 | cut -f6 | paste -sd,), expected 安装失败,安装完成"
# Rows 1 to 3 come first (installs 0 to 2), then the names above in order.
for i in "${!names[@]}"; do
  got=$(gui_lab_tool devsimctl 21503 file "/data/app/installed-$((i + 3)).apk")
  [ "$got" = "PK package $i" ] || fail "run 3: ${names[$i]} reached the device as \"$got\""
done
gui_lab_tool devsimctl 21503 file "/data/app/installed-9.apk" >/dev/null 2>&1 && fail "run 3 installed the text file"
[ "$(device_installs 21503 | wc -l)" -eq 10 ] || fail "run 3 sent $(device_installs 21503 | wc -l) installs to A, not 10"

# LDPlayer selected: refused with its message; the button stays enabled, so the window closes.
curl -s --max-time 30 -o /dev/null "$api/api?method=setType&type=1" || fail "setType not answered"
gui_probe click "$window" "确定安装" >/dev/null
gui_wait_for 15 eval 'gui_probe dialogs "$window" | grep -qx "\"提示\" visible"' || fail "no box titled 提示"
gui_wait_for 15 answer_box "$ld_refusal" || fail "no box \"$ld_refusal\""
[ "$(installs | wc -l)" -eq 15 ] || fail "LDPlayer started an install: $(installs | wc -l) installs, not 15"
gui_probe post "$window" "$wm_close" 0 0 >/dev/null
gui_wait_for 15 window_gone || fail "the window did not close after the runs"
echo "$failures failure(s)"

#!/usr/bin/env bash
# soak_gui_test.sh BUILD_DIR [MINUTES]
# The program under a steady load for MINUTES (default 10): thirty lab MEmu
# instances (listing runs MEmuManage per instance every second) with their
# simulated devices, boots and closes through the API every few seconds,
# product switches, boot-order menu commands (each command message also
# rebuilds the boot-script menu) and log calls. Prints the process's handles,
# GDI and USER objects, threads and private bytes at the start, every minute
# and at the end, and fails when one of them grows beyond noise.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"
minutes=${2:-10}

count=30
gui_cleanup_first() { gui_end_lab_instances; }
gui_cleanup_last() { gui_lab_setup || failures=$((failures + 1)); }
call() { curl -s --max-time 30 -o /dev/null "$api$1" || fail "no answer to $1"; }

gui_lab_setup --ld 3 --memu "$count" --nox 3 || { failures=1; exit 1; }
gui_prepare_run soak $'[mnq]\r\nmnqDefault=xy\r\nstartType=0\r\nautoAdbState=0\r\n'
mkdir -p "$gui_run/adb"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"

names=(MEmu)
ports=(21503)
for i in $(seq 1 $((count - 1))); do
  names+=("MEmu_$i")
  ports+=($((21503 + 10 * i)))
done
gui_start_devsim "${ports[@]}" || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" "MEmu_$((count - 1))" . 90 >/dev/null || { fail "the $count MEmu rows never showed"; exit 1; }
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done

# sample: one line "handles N gdi N user N threads N private N".
sample() { gui_probe resources "$caption" 2>/dev/null | tr '\n' ' ' | sed 's/ $//'; }
field() { printf '%s\n' "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i += 2) if ($i == k) print $(i + 1) }'; }

start_sample=$(sample)
[ -n "$start_sample" ] || { fail "no resource counts"; exit 1; }
echo "start:    $start_sample"

# Waits until the MEmu rows are back after a switch to Nox and back.
switch_round() {
  call "/api?method=setType&type=2"
  gui_wait_row "$caption" Nox_2 . 30 >/dev/null || fail "the Nox rows never showed"
  call "/api?method=setType&type=3"
  gui_wait_row "$caption" "MEmu_$((count - 1))" . 60 >/dev/null || fail "the MEmu rows never came back"
}

# 轮流开机 / 同时开机 (shell/command_ids.h). Posted by id: menu-command would
# load the probe's hook into the process, and that would count in the sample.
cmd_sequential=1004
cmd_simultaneous=1005
privates=()
tick=0
end_at=$((SECONDS + 60 * minutes))
next_minute=$((SECONDS + 60))
minute=0
while [ "$SECONDS" -lt "$end_at" ]; do
  # About five instances up at a time: each tick boots one and closes the one
  # booted five ticks earlier.
  call "/api?method=start&id=${names[$((tick % count))]}"
  [ "$tick" -ge 5 ] && call "/api?method=close&id=${names[$(((tick - 5) % count))]}"
  case $((tick % 4)) in
    1) gui_probe command "$caption" "$cmd_sequential" >/dev/null 2>&1 || fail "command 轮流开机" ;;
    3) gui_probe command "$caption" "$cmd_simultaneous" >/dev/null 2>&1 || fail "command 同时开机" ;;
  esac
  [ $((tick % 5)) -eq 2 ] && call "/api?method=log&id=${names[$((tick % count))]}&str=soak%20$tick"
  [ $((tick % 20)) -eq 10 ] && switch_round
  tick=$((tick + 1))
  if [ "$SECONDS" -ge "$next_minute" ]; then
    minute=$((minute + 1))
    s=$(sample)
    echo "minute $minute: $s (tick $tick)"
    privates+=("$(field "$s" private)")
    next_minute=$((next_minute + 60))
  fi
  gui_program_alive || { fail "the program ended"; exit 1; }
  sleep 2
done
echo "$tick ticks in $minutes minute(s)"

# Settle: every instance closed, the boot threads ended.
for name in "${names[@]}"; do call "/api?method=close&id=$name"; done
gui_end_lab_instances
start_threads=$(field "$start_sample" threads)
deadline=$((SECONDS + 60))
end_sample=$(sample)
while [ "$SECONDS" -lt "$deadline" ]; do
  end_sample=$(sample)
  [ "$(field "$end_sample" threads)" -le $((start_threads + 2)) ] 2>/dev/null && break
  sleep 1
done
echo "end:      $end_sample"

# grown KEY MARGIN: the end count above the start count by more than MARGIN.
grown() {
  local before after
  before=$(field "$start_sample" "$1")
  after=$(field "$end_sample" "$1")
  if [ "$after" -gt $((before + $2)) ]; then
    echo "  $1 grew: $before -> $after (margin $2)"
    return 0
  fi
  return 1
}
verdict=steady
start_handles=$(field "$start_sample" handles)
start_private=$(field "$start_sample" private)
grown handles $((start_handles / 10 > 30 ? start_handles / 10 : 30)) && verdict=grows
grown gdi 10 && verdict=grows
grown user 10 && verdict=grows
grown threads 5 && verdict=grows
grown private $((start_private / 4 > 8388608 ? start_private / 4 : 8388608)) && verdict=grows
# Private bytes climbing at every minute from the third on, by more than 2 MiB in all.
if [ "${#privates[@]}" -ge 5 ]; then
  climbing=1
  for i in $(seq 3 $((${#privates[@]} - 1))); do
    [ "${privates[$i]}" -gt "${privates[$((i - 1))]}" ] || climbing=0
  done
  if [ "$climbing" -eq 1 ] && [ $((privates[-1] - privates[2])) -gt 2097152 ]; then
    echo "  private bytes climb steadily: ${privates[2]} -> ${privates[-1]}"
    verdict=grows
  fi
fi
echo "verdict: $verdict"
[ "$verdict" = steady ] || fail "resources grow beyond noise"
echo "$failures failure(s)"

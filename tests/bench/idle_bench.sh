#!/usr/bin/env bash
# idle_bench.sh BUILD_DIR
# The cost of watching a quiet farm: the real program under Wine with 100
# LDPlayer lab instances (3 of them running) and nothing to do but its list
# cycle. After a warm-up it reads, from /proc, the CPU time of the program and
# of the prefix's Wine server over a window, and the requests the program adds
# to the server (the server reads each request with one read call; its reads
# without the program, for the lab's instances and the desktop, are taken off).
# Settings: BENCH_INSTANCES (100), BENCH_RUNNING (3), BENCH_WARMUP (60 s),
# BENCH_WINDOW (30 s). Needs the targets mnqctl, win_probe and lab built in
# BUILD_DIR. Leaves the lab with that many LDPlayer instances; ctest's
# lab_setup puts it back.
set -u
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../gui/gui_lib.sh"
gui_init "$1"

instances=${BENCH_INSTANCES:-100}
running=${BENCH_RUNNING:-3}
warmup=${BENCH_WARMUP:-60}
window=${BENCH_WINDOW:-30}
instance_pgids=()

cleanup() {
  gui_stop_program
  gui_end_lab_instances
  local pgid
  for pgid in "${instance_pgids[@]}"; do kill -KILL -- "-$pgid" 2>/dev/null; done
  gui_restore_settings
  gui_bench_end
}
trap 'rc=$?; cleanup; exit $rc' EXIT
trap 'exit 1' INT TERM HUP
die() { echo "idle_bench: $*" >&2; exit 1; }

gui_bench_start idle_bench "$instances" || die "no stage for the bench"

# A running lab instance holds its disk image open without delete sharing.
for i in $(seq 0 $((running - 1))); do
  setsid "$gui_wine" 'C:\lab\LDPlayer\dnplayer.exe' "index=$i" </dev/null >/dev/null 2>&1 &
  instance_pgids+=($!)
done

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
reads() { awk '/^syscr:/ { print $2 }' "/proc/$1/io"; }
hz=$(getconf CLK_TCK)
server_pid() {
  local pid
  for pid in $(pgrep "^wineserver"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$pid"; return 0; }
  done
  return 1
}

# What the server spends without the program: the running instances, the
# desktop. The program's share is what it adds to that.
gui_probe find "no such window" >/dev/null 2>&1
spid=$(server_pid) || die "no Wine server of $WINEPREFIX found"
sleep 5
b0=$(ticks "$spid") r0=$(reads "$spid") bt0=$(date +%s.%N)
sleep "$window"
b1=$(ticks "$spid") r1=$(reads "$spid") bt1=$(date +%s.%N)

gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 120 || die "no main window"
# Every row listed, and the running ones seen running.
listed() {
  local rows
  rows=$(curl -s --max-time 5 "$api/api?method=getMnqList") || return 1
  [ "$(printf '%s' "$rows" | tr -cd '|' | wc -c)" -eq $((instances + 1)) ] &&
    [ "$(printf '%s' "$rows" | grep -o ',1|' | wc -l)" -eq "$running" ]
}
gui_wait_for 180 listed || die "the list never showed $instances rows with $running running"

program_pid() {
  local pid
  for pid in $(pgrep -g "$gui_program_pgid" -f 'mnqctl\.exe'); do
    # The Windows process itself, not the wine start-up shell around it.
    [ -r "/proc/$pid/exe" ] && readlink "/proc/$pid/exe" | grep -q preloader && { echo "$pid"; return 0; }
  done
  pgrep -g "$gui_program_pgid" -f 'mnqctl\.exe' | tail -1
}
pid=$(program_pid)
[ -n "$pid" ] || die "the program's process was not found"
kill -0 "$spid" 2>/dev/null || die "the Wine server went away"

sleep "$warmup"
p0=$(ticks "$pid") s0=$(ticks "$spid") w0=$(reads "$spid") t0=$(date +%s.%N)
sleep "$window"
p1=$(ticks "$pid") s1=$(ticks "$spid") w1=$(reads "$spid") t1=$(date +%s.%N)
gui_program_alive || die "the program ended during the measurement"

awk -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v b="$((b1 - b0))" -v bt0="$bt0" -v bt1="$bt1" -v w="$((w1 - w0))" -v rb="$((r1 - r0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    -v n="$instances" -v r="$running" -v warmup="$warmup" 'BEGIN {
  secs = t1 - t0
  base = 100 * b / hz / (bt1 - bt0)
  prog = 100 * p / hz / secs
  added = 100 * s / hz / secs - base
  printf "idle with %d LDPlayer instances (%d running), %.1f s after a %d s warm-up:\n", n, r, secs, warmup
  printf "  program                    %6.2f %% of one core\n", prog
  printf "  added to the Wine server   %6.2f %% of one core (%.2f %% with, %.2f %% without the program)\n", added, added + base, base
  printf "  together                   %6.2f %% of one core\n", prog + added
  printf "  requests added to the server %6.0f a second (a list cycle runs about once a second)\n", w / secs - rb / (bt1 - bt0)
}'

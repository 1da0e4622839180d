#!/usr/bin/env bash
# boot_flood_gui_test.sh BUILD_DIR
# Fifty boots at once: fifty lab Nox instances with fifty simulated devices,
# the boot order all at once, fifty API calls "start" within a moment. Every
# row must reach a final feedback text, every instance be started exactly
# once, and the program's thread count come back to where it was. Prints the
# time from the first call to the last final text.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

count=50
gui_cleanup_first() { gui_end_lab_instances; }
gui_cleanup_last() { gui_lab_setup || failures=$((failures + 1)); }
now_ms() { date +%s%3N; }

gui_lab_setup --ld 3 --memu 3 --nox "$count" || { failures=1; exit 1; }
gui_prepare_run boot_flood $'[mnq]\r\nmnqDefault=ys\r\nstartType=0\r\n'
mkdir -p "$gui_run/adb"
cp "$gui_build/lab/adb-files/"* "$gui_run/adb/"
launches="$WINEPREFIX/drive_c/lab/Nox/launches.log"

names=(Nox)
ports=(62001)
for i in $(seq 1 $((count - 1))); do
  names+=("Nox_$i")
  ports+=($((62001 + 24 * i)))
done
gui_start_devsim "${ports[@]}" || { failures=1; exit 1; }
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
gui_wait_row "$caption" "Nox_$((count - 1))" . 60 >/dev/null || { fail "the $count Nox rows never showed"; exit 1; }
for _ in $(seq 1 100); do curl -s --max-time 2 -o /dev/null "$api/" && break; sleep 0.3; done

# call_all TARGET...: one API call per target, all at once.
call_all() {
  local calls=() target
  for target in "$@"; do
    curl -s --max-time 60 -o /dev/null "$api/api?method=start&id=$target" &
    calls+=($!)
  done
  wait "${calls[@]}"  # not the program's and the simulator's jobs
}
# The HTTP server keeps the connection threads that a burst made. Bursts of
# names that match no row (dropped by the worker) first, until it keeps more
# than the fifty calls can use at once: then the counts before and after
# differ only by threads of the boots.
threads_idle=$(gui_probe threads "$caption")
threads_before=$threads_idle
for _ in 1 2 3 4 5 6; do
  [ "$((threads_before - threads_idle))" -ge "$((count + 10))" ] && break
  call_all $(seq -f 'none%g' 1 $((4 * count)))
  sleep 1
  threads_before=$(gui_probe threads "$caption")
done
kept=$((threads_before - threads_idle))
# The fifty calls go out with fewer at once than the server keeps threads
# for, so that it makes no new ones for them.
parallel=$((kept - 4))
[ "$parallel" -ge 4 ] || parallel=4
[ "$parallel" -le "$count" ] || parallel=$count
echo "the server keeps $kept connection threads; $parallel calls at once"

start=$(now_ms)
printf '%s\n' "${names[@]}" |
  xargs -P "$parallel" -I '{}' curl -s --max-time 60 -o /dev/null "$api/api?method=start&id={}"

finals='^(开机完成|开机超时)$'
deadline=$((SECONDS + 300))
while :; do
  list=$(gui_probe list "$caption" 2>/dev/null)
  done_rows=$(printf '%s\n' "$list" | awk -F'\t' '{ print $8 }' | grep -cE "$finals")
  [ "$done_rows" -ge "$count" ] && break
  [ "$SECONDS" -lt "$deadline" ] || break
  sleep 0.3
done
elapsed=$(($(now_ms) - start))
[ "$done_rows" -ge "$count" ] || fail "only $done_rows of $count rows reached a final text: $list"
timed_out=$(printf '%s\n' "$list" | awk -F'\t' '$8 == "开机超时" { print $3 }')
[ -z "$timed_out" ] || fail "timed out: $timed_out"
echo "$count boots at once: first call to last final text $elapsed ms"

for name in "${names[@]}"; do
  started=$(tr -d '\r' <"$launches" 2>/dev/null | grep -cx "$name")
  [ "$started" -eq 1 ] || fail "$name started $started time(s)"
done

# The boot threads have ended: the count comes back to where it was.
deadline=$((SECONDS + 30))
threads_after=""
while [ "$SECONDS" -lt "$deadline" ]; do
  threads_after=$(gui_probe threads "$caption")
  [ -n "$threads_after" ] && [ "$threads_after" -le "$threads_before" ] && break
  sleep 0.5
done
echo "threads: $threads_before before, $threads_after after"
[ -n "$threads_after" ] && [ "$threads_after" -le "$threads_before" ] ||
  fail "threads left behind: $threads_before before, $threads_after after"
gui_screenshot "$gui_build/screenshots/boot_flood.png" || true
echo "$failures failure(s)"

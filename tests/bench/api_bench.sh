#!/usr/bin/env bash
# api_bench.sh BUILD_DIR
# Requests per second and 99th-percentile latency of getMnqList on the real
# program under Wine (50 LDPlayer instances in the lab), next to a plain
# Python file server on another loopback port that serves the same bytes.
# Load goes to 127.0.0.1 only; every wrk run is bounded by its duration.
# Settings: BENCH_DURATION (10s), BENCH_THREADS (2), BENCH_CONNECTIONS (8).
# Needs the targets mnqctl, win_probe and lab built in BUILD_DIR. Leaves the lab
# with 50 LDPlayer instances; ctest's lab_setup puts it back.
set -u
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../gui/gui_lib.sh"
gui_init "$1"

duration=${BENCH_DURATION:-10s}
threads=${BENCH_THREADS:-2}
connections=${BENCH_CONNECTIONS:-8}
case $duration in
  *[0-9]s) limit=$(( ${duration%s} + 60 )) ;;
  *[0-9]m) limit=$(( ${duration%m} * 60 + 60 )) ;;
  *[0-9]) limit=$(( duration + 60 )) ;;
  *) echo "BENCH_DURATION: give seconds (10s) or minutes (1m)" >&2; exit 2 ;;
esac
instances=50
target="/api?method=getMnqList"
api=http://127.0.0.1:8088

work=""
ref_pgid=""
wrk_pid=""
own_display=""

stop_group() {
  local pgid=$1 deadline
  kill -TERM -- "-$pgid" 2>/dev/null || return 0
  deadline=$((SECONDS + 10))
  while kill -0 -- "-$pgid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  kill -KILL -- "-$pgid" 2>/dev/null || true
}

cleanup() {
  [ -n "$wrk_pid" ] && kill -TERM "$wrk_pid" 2>/dev/null
  [ -n "$ref_pgid" ] && stop_group "$ref_pgid"
  gui_stop_program
  [ -n "$work" ] && rm -rf "$work"
  gui_restore_settings
  # Wine's server and the display too, when this run brought them up.
  [ -n "$own_display" ] && "$here/../../scripts/wine-prefix.sh" cleanup "$gui_build"
}
trap 'rc=$?; cleanup; exit $rc' EXIT
trap 'exit 1' INT TERM HUP
die() { echo "api_bench: $*" >&2; exit 1; }

command -v wrk >/dev/null || die "wrk is not on PATH (scripts/install-deps.sh installs it)"
command -v python3 >/dev/null || die "python3 is not on PATH"

port_taken() { ss -Hltn "sport = :$1" | grep -q .; }

# rows: the number of instance rows in a getMnqList reply ("1|" then "row|" each).
rows() { tr -cd '|' <"$1" | wc -c | awk '{ print $1 - 1 }'; }

xvfb_pid=$(cat "$gui_build/xvfb.pid" 2>/dev/null)
[ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null || own_display=1
"$here/../../scripts/lab-setup.sh" "$gui_build" --ld "$instances" --memu 0 --nox 0 >/dev/null ||
  die "lab setup failed"

gui_wait_port_free 8088 240 || die "8088 is taken"
gui_prepare_run api_bench $'[mnq]\r\nmnqDefault=ld\r\n'
run=$gui_run
work=$(mktemp -d)
mkdir "$work/www"
reply="$work/www/api"   # the reference serves /api?... from this file

gui_start_program "$run/mnqctl.exe" "$run/mnqctl.log"
deadline=$((SECONDS + 180))
until curl -s --max-time 5 -o "$reply" "$api$target" && [ "$(rows "$reply")" -eq "$instances" ]; do
  gui_program_alive || die "the program ended before it listed $instances instances"
  [ "$SECONDS" -lt "$deadline" ] || die "getMnqList did not list $instances rows in 180 s"
  sleep 0.5
done

ref_port=""
for p in $(seq 18090 18190); do port_taken "$p" || { ref_port=$p; break; }; done
[ -n "$ref_port" ] || die "no free loopback port for the reference server"
setsid python3 -m http.server --bind 127.0.0.1 --directory "$work/www" "$ref_port" \
  </dev/null >"$work/ref.log" 2>&1 &
ref_pgid=$!
ref=http://127.0.0.1:$ref_port
deadline=$((SECONDS + 30))
until curl -s --max-time 2 -o "$work/ref.reply" "$ref$target"; do
  kill -0 "$ref_pgid" 2>/dev/null || die "the reference server ended: $(tail -3 "$work/ref.log")"
  [ "$SECONDS" -lt "$deadline" ] || die "the reference server did not answer in 30 s"
  sleep 0.2
done
cmp -s "$reply" "$work/ref.reply" || die "the reference server's reply differs from the program's"

# measure NAME URL: one wrk run; leaves "req/s p99_ms read_errors other_errors"
# in $work/NAME. The program closes each connection after one reply without
# saying so, so wrk's next request on it fails as a read error and it
# reconnects: about one read error per reply there is expected.
measure() {
  local out="$work/$1.wrk"
  # In the background, so that a signal's trap runs at once, not after wrk.
  timeout -k 5 "$limit" \
    wrk -t"$threads" -c"$connections" -d"$duration" --latency "$2$target" >"$out" 2>&1 &
  wrk_pid=$!
  wait "$wrk_pid" || die "wrk against $1 failed: $(tail -3 "$out")"
  wrk_pid=""
  awk '
    function ms(v) {
      if (v ~ /us$/) return v / 1000
      if (v ~ /ms$/) return v + 0
      if (v ~ /m$/) return v * 60000
      return v * 1000
    }
    /^ *99%/            { p99 = ms($2) }
    /^Requests\/sec:/   { rps = $2 }
    /Socket errors:/    { gsub(/,/, ""); other += $4 + $8 + $10; rd = $6 }
    /Non-2xx/           { other += $NF }
    END { if (rps == "" || p99 == "") exit 1; printf "%s %.3f %d %d\n", rps, p99, rd, other }
  ' "$out" >"$work/$1" || die "could not read wrk's output for $1: $(cat "$out")"
}

echo "getMnqList reply: $(wc -c <"$reply") bytes, $instances rows; wrk -t$threads -c$connections -d$duration"
measure program "$api"
measure reference "$ref"

# The reply must still be whole after the load.
curl -s --max-time 5 -o "$work/after" "$api$target" && cmp -s "$reply" "$work/after" ||
  die "getMnqList changed or failed after the load"

read -r ref_rps ref_p99 _ <"$work/reference"
printf '%-24s %10s %10s %11s %6s %11s %9s\n' server req/s "p99 ms" "read errs" other "req/s ratio" "p99 ratio"
for name in program reference; do
  read -r rps p99 rd other <"$work/$name"
  label=$name
  [ "$name" = program ] && label="mnqctl.exe (Wine)"
  [ "$name" = reference ] && label="python3 -m http.server"
  awk -v l="$label" -v r="$rps" -v p="$p99" -v d="$rd" -v o="$other" -v rr="$ref_rps" -v rp="$ref_p99" 'BEGIN {
    printf "%-24s %10.1f %10.3f %11d %6d %11.3f %9.3f\n", l, r, p, d, o, r / rr, (rp > 0 ? p / rp : 0)
  }'
done

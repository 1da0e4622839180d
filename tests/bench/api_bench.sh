#!/usr/bin/env bash
# api_bench.sh BUILD_DIR
# Requests per second, median and 99th-percentile latency of getMnqList on the
# real program under Wine (50 LDPlayer instances in the lab), next to
# reference_server.exe in the same prefix and the same run: a bare
# thread-per-connection Winsock server that answers the program's own reply
# bytes (head and body, captured from the program). Prints figures and the
# ratios program/reference; it never fails on a figure.
# Load goes to 127.0.0.1 only; every wrk run is bounded by its duration.
# Settings: BENCH_DURATION (10s), BENCH_THREADS (2), BENCH_CONNECTIONS ("1 8 32"),
# BENCH_ROUNDS (1: runs of each pair, alternating which server goes first).
# Needs the targets mnqctl, win_probe, lab and reference_server built in
# BUILD_DIR. Leaves the lab with 50 LDPlayer instances; ctest's lab_setup puts
# it back.
set -u
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../gui/gui_lib.sh"
gui_init "$1"

duration=${BENCH_DURATION:-10s}
threads=${BENCH_THREADS:-2}
connection_counts=${BENCH_CONNECTIONS:-1 8 32}
rounds=${BENCH_ROUNDS:-1}
case $duration in
  *[0-9]s) limit=$(( ${duration%s} + 60 )) ;;
  *[0-9]m) limit=$(( ${duration%m} * 60 + 60 )) ;;
  *[0-9]) limit=$(( duration + 60 )) ;;
  *) echo "BENCH_DURATION: give seconds (10s) or minutes (1m)" >&2; exit 2 ;;
esac
instances=50
target="/api?method=getMnqList"
reference_exe="$gui_build/tests/bench/reference_server.exe"

work=""
ref_pgid=""
wrk_pid=""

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
  gui_bench_end
}
trap 'rc=$?; cleanup; exit $rc' EXIT
trap 'exit 1' INT TERM HUP
die() { echo "api_bench: $*" >&2; exit 1; }

command -v wrk >/dev/null || die "wrk is not on PATH (scripts/install-deps.sh installs it)"
[ -f "$reference_exe" ] || die "missing $reference_exe: build the reference_server target"

port_taken() { ss -Hltn "sport = :$1" | grep -q .; }

# fetch PORT FILE: the whole answer to one getMnqList request, as sent on the
# wire (both servers close after the reply), so that head bytes are exact too.
fetch() {
  timeout 10 bash -c '
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" "$2" >&3
    cat <&3' fetch "$1" "$target" >"$2" 2>/dev/null && [ -s "$2" ]
}

# rows FILE: the number of instance rows in a getMnqList answer ("1|" then "row|" each).
rows() { sed '1,/^\r$/d' "$1" | tr -cd '|' | wc -c | awk '{ print $1 - 1 }'; }

# vm_size: the program's VmSize under Wine in kB ("?" when not found).
vm_size() {
  local pid
  for pid in $(ps -o pid= -s "$gui_program_pgid" 2>/dev/null); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'mnqctl\.exe'; then
      awk '/^VmSize:/ { print $2; found = 1 } END { if (!found) print "?" }' "/proc/$pid/status"
      return
    fi
  done
  echo "?"
}

gui_bench_start api_bench "$instances" || die "no stage for the bench"
run=$gui_run
work=$(mktemp -d)
reply="$work/reply"

gui_start_program "$run/mnqctl.exe" "$run/mnqctl.log"
deadline=$((SECONDS + 180))
until fetch 8088 "$reply" && [ "$(rows "$reply")" -eq "$instances" ]; do
  gui_program_alive || die "the program ended before it listed $instances instances"
  [ "$SECONDS" -lt "$deadline" ] || die "getMnqList did not list $instances rows in 180 s"
  sleep 0.5
done

ref_port=""
for p in $(seq 18090 18190); do port_taken "$p" || { ref_port=$p; break; }; done
[ -n "$ref_port" ] || die "no free loopback port for the reference server"
setsid "$gui_wine" "$reference_exe" "$ref_port" "$(gui_winpath "$reply")" </dev/null >"$work/ref.log" 2>&1 &
ref_pgid=$!
deadline=$((SECONDS + 60))
until fetch "$ref_port" "$work/ref.reply"; do
  kill -0 "$ref_pgid" 2>/dev/null || die "the reference server ended: $(tail -3 "$work/ref.log")"
  [ "$SECONDS" -lt "$deadline" ] || die "the reference server did not answer in 60 s"
  sleep 0.2
done
cmp -s "$reply" "$work/ref.reply" || die "the reference server's reply differs from the program's"

# measure NAME PORT CONNECTIONS: one wrk run; appends "req/s p50_ms p99_ms
# read_errors other_errors" to $work/NAME.CONNECTIONS. Both servers close each
# connection after one reply without saying so, so wrk's next request on it
# fails as a read error and it reconnects: about one read error per reply is
# expected.
measure() {
  local out="$work/$1.$3.wrk" t=$threads
  [ "$t" -gt "$3" ] && t=$3
  # In the background, so that a signal's trap runs at once, not after wrk.
  timeout -k 5 "$limit" \
    wrk -t"$t" -c"$3" -d"$duration" --latency "http://127.0.0.1:$2$target" >"$out" 2>&1 &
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
    /^ *50%/            { p50 = ms($2) }
    /^ *99%/            { p99 = ms($2) }
    /^Requests\/sec:/   { rps = $2 }
    /Socket errors:/    { gsub(/,/, ""); other += $4 + $8 + $10; rd = $6 }
    /Non-2xx/           { other += $NF }
    END { if (rps == "" || p99 == "") exit 1; printf "%s %.3f %.3f %d %d\n", rps, p50, p99, rd, other }
  ' "$out" >>"$work/$1.$3" || die "could not read wrk's output for $1: $(cat "$out")"
}

# median COLUMN FILE: the median of that column over the rounds.
median() { awk -v c="$1" '{ print $c }' "$2" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

vm_before=$(vm_size)
echo "getMnqList reply: $(wc -c <"$reply") bytes with its head, $instances rows;" \
  "wrk -t$threads -d$duration, $rounds round(s) per pair; reference on port $ref_port"
for c in $connection_counts; do
  for r in $(seq 1 "$rounds"); do
    # Alternating the order, so that neither server always runs on a warmer machine.
    if [ $((r % 2)) -eq 1 ]; then
      measure program 8088 "$c"; measure reference "$ref_port" "$c"
    else
      measure reference "$ref_port" "$c"; measure program 8088 "$c"
    fi
  done
done
vm_after=$(vm_size)

# The reply must still be whole after the load.
fetch 8088 "$work/after" && cmp -s "$reply" "$work/after" || die "getMnqList changed or failed after the load"

printf '%5s %-20s %10s %9s %9s %10s %6s %11s %9s\n' \
  conns server req/s "p50 ms" "p99 ms" "read errs" other "req/s ratio" "p99 ratio"
for c in $connection_counts; do
  ref_rps=$(median 1 "$work/reference.$c")
  ref_p99=$(median 3 "$work/reference.$c")
  for name in program reference; do
    label=$name
    [ "$name" = program ] && label="mnqctl.exe"
    [ "$name" = reference ] && label="reference_server.exe"
    f="$work/$name.$c"
    awk -v c="$c" -v l="$label" -v r="$(median 1 "$f")" -v p5="$(median 2 "$f")" -v p="$(median 3 "$f")" \
      -v d="$(median 4 "$f")" -v o="$(median 5 "$f")" -v rr="$ref_rps" -v rp="$ref_p99" 'BEGIN {
      printf "%5d %-20s %10.1f %9.3f %9.3f %10d %6d %11.3f %9.3f\n", c, l, r, p5, p, d, o, r / rr, (rp > 0 ? p / rp : 0)
    }'
  done
done
echo "program VmSize: $vm_before kB before the load, $vm_after kB after"

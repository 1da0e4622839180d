#!/usr/bin/env bash
# api_flood_gui_test.sh BUILD_DIR
# The real program under Wine while 1,000 silent TCP connections to its API
# are open and held: a request must still be answered within 1 s, the
# program's threads (the Wine process's Linux threads) must stay bounded, and
# the silent connections must still be closed after the 30 s idle timeout.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

flood=1000
max_latency=1.0     # seconds for the answer during the flood
max_extra_threads=16  # threads the flood may add; one per connection would be hundreds
idle_close_limit=60   # seconds after the flood opened by which the server has let it go
flood_pid=""
work=""

gui_cleanup_first() {
  [ -n "$work" ] && touch "$work/stop"
  [ -n "$flood_pid" ] && wait "$flood_pid" 2>/dev/null
}

# The flood's sockets, the program's under Wine and wineserver's all count against this.
hard=$(ulimit -Hn)
[ "$hard" = unlimited ] || [ "$hard" -gt 4096 ] && hard=4096
[ "$(ulimit -Sn)" -ge "$hard" ] || ulimit -Sn "$hard"

gui_wait_port_free 8088 240 || exit 1
gui_prepare_run api_flood $'[mnq]\r\nmnqDefault=xy\r\n'
work="$gui_run/flood"
mkdir -p "$work"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }
deadline=$((SECONDS + 60))
until curl -s --max-time 2 -o /dev/null "$api/help"; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "nothing answered on 8088 after 60 s"; failures=1; exit 1; }
  sleep 0.3
done

# The Wine process that runs mnqctl.exe, among those of the program's group.
pid=$(ps -o pid=,args= -g "$gui_program_pgid" | awk '/mnqctl\.exe/ && !/wine-(run|env)\.sh/ {print $1}' | tail -1)
[ -n "$pid" ] && [ -d "/proc/$pid/task" ] || { echo "no process of mnqctl.exe in group $gui_program_pgid"; failures=1; exit 1; }
threads_before=$(gui_thread_count "$pid")

# Opens the connections, says how many in "ready", then on "check" reports
# how many the server has closed so far, then waits (bounded) until the
# server has closed them all and reports when.
python3 - "$flood" "$work" "$idle_close_limit" <<'EOF' &
import os, resource, select, socket, sys, time
count, work, limit = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
if soft < count + 64:
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 64), hard))
def note(name, text):
    with open(os.path.join(work, name + ".tmp"), "w") as f:
        f.write(text + "\n")
    os.rename(os.path.join(work, name + ".tmp"), os.path.join(work, name))
def wanted(name):
    return os.path.exists(os.path.join(work, name))
socks = []
try:
    for _ in range(count):
        socks.append(socket.create_connection(("127.0.0.1", 8088), timeout=10))
except OSError as e:
    print("flood stopped at", len(socks), e, file=sys.stderr)
opened = time.monotonic()
note("ready", str(len(socks)))
poller = select.poll()
for s in socks:
    poller.register(s, select.POLLIN)
open_socks = {s.fileno(): s for s in socks}
def drain(timeout_ms):
    # A silent connection that turns readable has been closed by the server.
    for fd, _ in poller.poll(timeout_ms):
        poller.unregister(fd)
        open_socks.pop(fd).close()
deadline = opened + limit
while not wanted("check") and not wanted("stop") and time.monotonic() < deadline:
    drain(100)
drain(0)
note("held", str(len(open_socks)))
while open_socks and not wanted("stop") and time.monotonic() < deadline:
    drain(200)
note("closed", "%d %.1f" % (len(open_socks), time.monotonic() - opened))
for s in open_socks.values():
    s.close()
EOF
flood_pid=$!

gui_wait_for 120 test -f "$work/ready" || { fail "the flood never finished opening"; exit 1; }
opened=$(cat "$work/ready")
[ "$opened" -eq "$flood" ] || fail "only $opened of $flood connections opened"

# Three requests while the flood is held; each must be answered in time.
gui_list_latency 3 "$max_latency" "during the flood" "gui_track_threads $pid"
failures=$((failures + $?))
threads_during=$gui_threads_most
worst=$gui_worst

touch "$work/check"
gui_wait_for 30 test -f "$work/held" || fail "the flood did not report"
held=$(cat "$work/held" 2>/dev/null || echo 0)
[ "$held" -eq "$opened" ] || fail "the server let $((opened - held)) silent connections go before their timeout"
gui_track_threads "$pid"
threads_during=$gui_threads_most
[ "$threads_during" -le $((threads_before + max_extra_threads)) ] ||
  fail "threads grew from $threads_before to $threads_during during the flood"

gui_wait_for $((idle_close_limit + 30)) test -f "$work/closed" || fail "the flood did not end"
read -r left after <"$work/closed" 2>/dev/null || left=$flood
[ "$left" -eq 0 ] || fail "$left silent connections still open after ${after:-?} s"
wait "$flood_pid" 2>/dev/null
flood_pid=""
curl -s --max-time 10 "$api/api?method=getMnqList" | head -c 2 | grep -q '^1|' || fail "no reply after the flood"

echo "flood: $opened silent connections held, $held still open when checked"
echo "latency during the flood: worst $worst s of 3 requests (limit $max_latency s)"
echo "threads of mnqctl.exe: $threads_before before, $threads_during during the flood"
echo "the server closed the silent connections ${after:-?} s after they opened"
echo "$failures failure(s)"

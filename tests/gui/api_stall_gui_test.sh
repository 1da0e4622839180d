#!/usr/bin/env bash
# api_stall_gui_test.sh BUILD_DIR
# The real program under Wine, in a network namespace of the test's own with
# the loopback MTU at 1500, while 300 peers hold connections that asked for
# the icon (67 KB) and never read, each with a 1 KB receive buffer: a new
# getMnqList must still be answered within 1 s, the program's threads must
# stay bounded, and the stalled replies must be given up after their 30 s.
# A 2 MB POST, answered after its first receive, must not be reset either.
# Prints the figures. Needs root for the namespace (unshare -n).
set -u
here=$(cd "$(dirname "$0")" && pwd)

# Wine makes its sockets in its server, so the program's network is the Wine
# server's: the test starts one of its own, in its own namespace, on a copy of
# the prefix.
if [ "${MNQ_STALL_NAMESPACE:-}" != 1 ]; then
  exec unshare -n env MNQ_STALL_NAMESPACE=1 "$0" "$@"
fi
ip link set lo up && ip link set lo mtu 1500 || { echo "could not set up the loopback device"; exit 1; }

. "$here/gui_lib.sh"
gui_test_start "$1"

peers=300
max_latency=1.0       # seconds for each answer while the peers are held
max_extra_threads=64  # threads the stalled peers may add; one per peer would be 300
give_up_limit=90      # seconds after the peers asked by which their replies are given up
peers_pid=""
run="$gui_build/tests/gui/api_stall"
work="$run/peers"
prefix="$run/wineprefix"

gui_cleanup_first() {
  [ -d "$work" ] && touch "$work/stop"
  [ -n "$peers_pid" ] && wait "$peers_pid" 2>/dev/null
}
gui_cleanup_last() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null
  rm -rf "$prefix"
}

rm -rf "$run"
mkdir -p "$work"
cp -a "$gui_build/wineprefix" "$prefix"
# No settings file: no product, so getMnqList answers "1|".
rm -f "$prefix/drive_c/users/$(id -un)/AppData/Roaming/brelon/config/mnq.config"
cp "$gui_build/mnqctl.exe" "$run/"
cat >"$run/wine.sh" <<EOF
#!/usr/bin/env bash
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8 DISPLAY="$gui_display"
exec wine "\$@"
EOF
chmod +x "$run/wine.sh"
setsid "$run/wine.sh" "$run/mnqctl.exe" </dev/null >"$run/mnqctl.log" 2>&1 &
gui_program_pgid=$!

deadline=$((SECONDS + 120))
until curl -s --max-time 2 -o /dev/null "$api/help"; do
  gui_program_alive || { echo "the program ended: $(cat "$run/mnqctl.log")"; failures=1; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "nothing answered on 8088 after 120 s"; failures=1; exit 1; }
  sleep 0.3
done
echo "loopback: $(ip -o link show lo | grep -o 'mtu [0-9]*')"

pid=$(ps -o pid=,args= -g "$gui_program_pgid" | awk '/mnqctl\.exe/ && !/wine\.sh/ {print $1}' | tail -1)
[ -n "$pid" ] && [ -d "/proc/$pid/task" ] || { echo "no process of mnqctl.exe in group $gui_program_pgid"; failures=1; exit 1; }
threads_before=$(gui_thread_count "$pid")

# Opens the peers, asks the icon on each and never reads; says how many in
# "ready", then waits (bounded) until the server has given up every reply
# (a reset or an end seen by poll) and says when in "released".
python3 - "$peers" "$work" "$give_up_limit" <<'EOF' &
import os, select, socket, sys, time
count, work, limit = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
def note(name, text):
    with open(os.path.join(work, name + ".tmp"), "w") as f:
        f.write(text + "\n")
    os.rename(os.path.join(work, name + ".tmp"), os.path.join(work, name))
socks = []
try:
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
        s.settimeout(10)
        s.connect(("127.0.0.1", 8088))
        s.sendall(b"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        socks.append(s)
except OSError as e:
    print("peers stopped at", len(socks), e, file=sys.stderr)
asked = time.monotonic()
note("ready", str(len(socks)))
poller = select.poll()
for s in socks:
    poller.register(s, select.POLLRDHUP | select.POLLHUP | select.POLLERR)
held = {s.fileno(): s for s in socks}
while held and time.monotonic() < asked + limit and not os.path.exists(os.path.join(work, "stop")):
    for fd, _ in poller.poll(200):
        poller.unregister(fd)
        held.pop(fd).close()
note("released", "%d %.1f" % (len(held), time.monotonic() - asked))
for s in held.values():
    s.close()
EOF
peers_pid=$!

gui_wait_for 120 test -f "$work/ready" || { fail "the peers never finished asking"; exit 1; }
asked=$(cat "$work/ready")
[ "$asked" -eq "$peers" ] || fail "only $asked of $peers peers connected"

gui_list_latency 3 "$max_latency" "with the stalled peers held" "gui_track_threads $pid"
failures=$((failures + $?))
threads_during=$gui_threads_most
worst=$gui_worst
[ "$threads_during" -le $((threads_before + max_extra_threads)) ] ||
  fail "threads grew from $threads_before to $threads_during with the peers held"

# A body far larger than the first receive: the reply comes, and no reset.
head -c $((2 << 20)) /dev/zero >"$work/body.bin"
curl -s --max-time 30 -o "$work/post" --data-binary @"$work/body.bin" -H 'Expect:' "$api/api?method=getMnqList"
post_exit=$?
echo "curl --data-binary of 2 MB: exit $post_exit, reply \"$(cat "$work/post" 2>/dev/null)\""
[ "$post_exit" -eq 0 ] && [ "$(cat "$work/post")" = "1|" ] || fail "the 2 MB POST ended with exit $post_exit"

gui_wait_for $((give_up_limit + 30)) test -f "$work/released" || fail "the peers did not report"
read -r left after <"$work/released" 2>/dev/null || left=$peers
[ "$left" -eq 0 ] || fail "$left stalled replies still held after ${after:-?} s"
wait "$peers_pid" 2>/dev/null
peers_pid=""
threads_after=$(gui_thread_count "$pid")

echo "stalled peers: $asked asked for the icon and never read (1 KB receive buffers, MTU 1500)"
echo "getMnqList while they were held: worst $worst s of 3 requests (limit $max_latency s)"
echo "threads of mnqctl.exe: $threads_before before, $threads_during while held, $threads_after after"
echo "the server gave up the stalled replies ${after:-?} s after they were asked"
echo "$failures failure(s)"

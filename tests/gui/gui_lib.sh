# Helpers for the GUI test scripts; source it, then call gui_init BUILD_DIR.
# Under Wine a probe started while a program is still bringing up its first
# window can hang until killed, so every probe is bounded and retried.

gui_probe_timeout=15    # seconds for one probe run
gui_probe_attempts=5    # runs of one probe before giving up on it
gui_program_pgid=""

gui_init() {
  gui_build=$(cd "$1" && pwd)
  gui_probe_exe="$gui_build/tests/gui/win_probe.exe"
  gui_wine="$gui_build/wine-run.sh"
  if [ ! -x "$gui_wine" ] || [ ! -f "$gui_probe_exe" ]; then
    echo "missing $gui_wine or $gui_probe_exe: build the win_probe target" >&2
    exit 1
  fi
  gui_display=$(cat "$gui_build/xvfb.display" 2>/dev/null || true)
  export WINEPREFIX="$gui_build/wineprefix"
}

# gui_test_start BUILD_DIR: gui_init, then what every test script shares: a
# count of failures, fail MESSAGE, and traps that clean up on the way out and
# end with 1 when anything failed, else with the script's own exit code. The
# cleanup stops the program and the device simulator and puts the settings
# back; a script adds its own steps by defining gui_cleanup_first (run before
# the program is stopped) and gui_cleanup_last (after).
gui_test_start() {
  gui_init "$1"
  failures=0
  trap 'gui_test_exit $?' EXIT
  trap 'failures=$((failures + 1)); exit 1' INT TERM
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
gui_cleanup_first() { :; }
gui_cleanup_last() { :; }

gui_test_exit() {
  local status=$1
  gui_cleanup_first
  gui_stop_program || failures=$((failures + 1))
  gui_stop_devsim
  gui_restore_settings
  gui_cleanup_last
  [ "$failures" -eq 0 ] || status=1
  exit "$status"
}

# What every GUI test looks for: the main window's caption and the API.
caption="澜拓群控模拟器 - 3.12"
api=http://127.0.0.1:8088

# gui_probe ARGS...: win_probe's output on stdout, its exit code as the result.
# Retries a run that hung (killed by timeout) or could not read the window (3).
gui_probe() {
  local attempt rc out began
  for attempt in $(seq 1 "$gui_probe_attempts"); do
    began=$SECONDS
    out=$(timeout -k 5 "$gui_probe_timeout" "$gui_wine" "$gui_probe_exe" "$@" </dev/null)
    rc=$?
    case $rc in
      124|137|3) echo "probe $1 attempt $attempt failed ($rc) after $((SECONDS - began)) s, retrying" >&2 ;;
      *) printf '%s' "$out"; [ -n "$out" ] && echo; return "$rc" ;;
    esac
  done
  return "$rc"
}

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds; 1 when it never did.
gui_wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# gui_list_latency COUNT LIMIT LABEL [AFTER]: asks getMnqList COUNT times,
# each to bring a list reply within LIMIT seconds; prints each answer, runs
# the command AFTER after each, sets gui_worst to the slowest time, and
# returns how many of the requests failed.
gui_list_latency() {
  local count=$1 limit=$2 label=$3 after=${4:-true} i out code took bad=0 body
  body=$(mktemp)
  gui_worst=0
  for i in $(seq 1 "$count"); do
    out=$(curl -s --max-time 40 -o "$body" -w '%{http_code} %{time_total}' "$api/api?method=getMnqList")
    code=${out% *}
    took=${out#* }
    echo "getMnqList $i $label: HTTP $code in $took s"
    if [ "$code" != 200 ] || ! head -c 2 "$body" | grep -q '^1|'; then
      echo "FAIL: request $i: no list reply (HTTP $code)"
      bad=$((bad + 1))
    elif ! awk -v t="$took" -v m="$limit" 'BEGIN { exit !(t < m) }'; then
      echo "FAIL: request $i took $took s (limit $limit s)"
      bad=$((bad + 1))
    fi
    gui_worst=$(awk -v a="$gui_worst" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
    $after
  done
  rm -f "$body"
  return "$bad"
}

# gui_thread_count PID: how many threads the process has now.
gui_thread_count() { ls "/proc/$1/task" | wc -l; }

# gui_track_threads PID: raises gui_threads_most to the thread count of PID
# when that is higher; an AFTER for gui_list_latency.
gui_threads_most=0
gui_track_threads() {
  local t
  t=$(gui_thread_count "$1")
  [ "$t" -gt "$gui_threads_most" ] && gui_threads_most=$t
  return 0
}

# gui_crlf LINE...: the lines, each ended by CR LF, as the program's files have them.
gui_crlf() { printf '%s\r\n' "$@"; }

# gui_wait_window CAPTION SECONDS: polls until the window is visible.
gui_wait_window() {
  local caption=$1 deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(gui_probe find "$caption" 2>/dev/null)" = visible ] && return 0
    gui_program_alive || { echo "the program ended before its window appeared" >&2; return 1; }
    sleep 0.3
  done
  echo "no visible window \"$caption\" after $2 s" >&2
  return 1
}

# gui_start_program EXE LOG: starts EXE under Wine in a process group of its
# own, so that gui_stop_program can end it and whatever it started.
gui_start_program() {
  # A harmless probe first brings up the prefix's desktop, so that it is not
  # the program's and does not go down with it.
  gui_probe find "no such window" >/dev/null 2>&1
  setsid "$gui_wine" "$1" </dev/null >"$2" 2>&1 &
  gui_program_pgid=$!
}

gui_program_alive() {
  [ -n "$gui_program_pgid" ] && kill -0 -- "-$gui_program_pgid" 2>/dev/null
}

gui_stop_program() {
  [ -n "$gui_program_pgid" ] || return 0
  local deadline
  kill -TERM -- "-$gui_program_pgid" 2>/dev/null
  deadline=$((SECONDS + 10))
  while gui_program_alive && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  if gui_program_alive; then
    kill -KILL -- "-$gui_program_pgid" 2>/dev/null
    deadline=$((SECONDS + 10))
    while gui_program_alive && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  fi
  if gui_program_alive; then
    echo "process group $gui_program_pgid is still running" >&2
    return 1
  fi
  gui_program_pgid=""
}

# gui_screenshot FILE: the whole Xvfb display.
gui_screenshot() {
  mkdir -p "$(dirname "$1")"
  if [ -z "$gui_display" ]; then
    echo "no display recorded in $gui_build/xvfb.display" >&2
    return 1
  fi
  timeout 30 import -window root -display "$gui_display" "$1"
}

# gui_prepare_run NAME SETTINGS: a program folder of the test's own
# (BUILD/tests/gui/NAME, its "adbscript" decides the boot-script menu) with a
# copy of mnqctl.exe in gui_run, and the user's settings file set to SETTINGS
# (an INI text; empty for none). gui_restore_settings puts the old file back.
gui_prepare_run() {
  gui_run="$gui_build/tests/gui/$1"
  gui_settings="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/brelon/config/mnq.config"
  gui_saved_settings="$gui_run.saved-mnq.config"
  rm -rf "$gui_run"
  mkdir -p "$gui_run" "$(dirname "$gui_settings")"
  cp "$gui_build/mnqctl.exe" "$gui_run/"
  [ -f "$gui_settings" ] && mv "$gui_settings" "$gui_saved_settings"
  [ -n "$2" ] && printf '%s' "$2" >"$gui_settings"
  return 0
}

gui_restore_settings() {
  [ -n "${gui_settings:-}" ] || return 0
  rm -f "$gui_settings"
  [ -f "$gui_saved_settings" ] && mv "$gui_saved_settings" "$gui_settings"
  return 0
}

# gui_list_row CAPTION NAME: the list view's line of the row named NAME
# (check, ID, name, title, state, port, uptime, feedback, plan; tab-separated).
gui_list_row() {
  gui_probe list "$1" 2>/dev/null | awk -F'\t' -v n="$2" '$3 == n'
}

# gui_wait_row CAPTION NAME REGEX SECONDS: polls until the row matches; prints it.
gui_wait_row() {
  local deadline=$((SECONDS + $4)) line=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    line=$(gui_list_row "$1" "$2")
    printf '%s\n' "$line" | grep -qE "$3" && { printf '%s\n' "$line"; return 0; }
    sleep 0.3
  done
  echo "row $2 never matched $3 (last: $line)" >&2
  return 1
}

# gui_wait_port_free PORT SECONDS: another engineer's program on the port would
# answer in place of ours, so wait until nothing listens there.
gui_wait_port_free() {
  local deadline=$((SECONDS + $2))
  while ss -Hltn "sport = :$1" | grep -q .; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "port $1 still taken after $2 s" >&2; return 1; }
    sleep 1
  done
}

# gui_winpath PATH: the Linux path as the Windows side sees it (drive Z:).
gui_winpath() {
  local p=$1
  printf 'Z:%s' "${p//\//\\}"
}

# gui_lab_tool TOOL ARGS...: runs C:\lab\device\TOOL.exe (devsimctl, ...), bounded.
gui_lab_tool() {
  local tool=$1
  shift
  timeout -k 5 60 "$gui_wine" "C:\\lab\\device\\$tool.exe" "$@" </dev/null
}

# gui_start_devsim ARGS...: the device simulator in a process group of its
# own (devicesim.exe's arguments); waits until its first port answers.
gui_devsim_pgid=""
gui_start_devsim() {
  setsid "$gui_wine" 'C:\lab\device\devicesim.exe' "$@" </dev/null >/dev/null 2>&1 &
  gui_devsim_pgid=$!
  local port deadline=$((SECONDS + 60))
  for port in "$@"; do
    case $port in --*|[!0-9]*) continue ;; esac
    port=${port%%-*}
    until gui_lab_tool devsimctl "$port" listening >/dev/null 2>&1; do
      [ "$SECONDS" -lt "$deadline" ] || { echo "devicesim never listened on $port" >&2; return 1; }
      sleep 0.2
    done
    return 0
  done
}

gui_stop_devsim() {
  [ -n "$gui_devsim_pgid" ] || return 0
  kill -KILL -- "-$gui_devsim_pgid" 2>/dev/null
  gui_devsim_pgid=""
}

# gui_feedback CAPTION NAME: the feedback column of the row named NAME.
gui_feedback() {
  gui_list_row "$1" "$2" | cut -f8
}

# gui_track_feedback CAPTION NAME FINAL_REGEX SECONDS: polls the row's
# feedback until it matches FINAL_REGEX; prints each new text seen, one per
# line. Fails when the time runs out.
gui_track_feedback() {
  local deadline=$(($4 + SECONDS)) last="" text
  while [ "$SECONDS" -lt "$deadline" ]; do
    text=$(gui_feedback "$1" "$2")
    if [ "$text" != "$last" ]; then
      printf '%s\n' "$text"
      last=$text
    fi
    printf '%s\n' "$text" | grep -qE "$3" && return 0
    sleep 0.2
  done
  echo "feedback of $2 never matched $3 (last: $last)" >&2
  return 1
}

# gui_end_lab_instances: ends every lab instance of this prefix. The program
# starts them through the shell, outside its own process group, so stopping
# the program leaves them running.
gui_end_lab_instances() {
  timeout -k 5 60 "$gui_wine" taskkill /F /IM Nox.exe /IM MEmu.exe /IM dnplayer.exe </dev/null >/dev/null 2>&1
  return 0
}

# gui_lab_setup [--ld N --memu N --nox N]: installs that lab into the build's
# prefix; with no counts the three of each that the other tests expect.
gui_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
gui_lab_setup() {
  [ $# -gt 0 ] || set -- --ld 3 --memu 3 --nox 3
  "$gui_lib_dir/../../scripts/lab-setup.sh" "$gui_build" "$@" >/dev/null
}

# gui_bench_start NAME LD_COUNT: a benchmark's stage: a lab of LD_COUNT
# LDPlayer instances and nothing else, port 8088 free, and a program folder
# NAME whose settings select LDPlayer. gui_bench_end puts away the display and
# Wine's server when this run brought them up. Prints why when it fails.
gui_bench_own_display=""
gui_bench_start() {
  local xvfb_pid
  xvfb_pid=$(cat "$gui_build/xvfb.pid" 2>/dev/null)
  [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null || gui_bench_own_display=1
  gui_lab_setup --ld "$2" --memu 0 --nox 0 || { echo "lab setup failed" >&2; return 1; }
  gui_wait_port_free 8088 240 || return 1
  gui_prepare_run "$1" $'[mnq]\r\nmnqDefault=ld\r\n'
}
gui_bench_end() {
  [ -z "$gui_bench_own_display" ] || "$gui_lib_dir/../../scripts/wine-prefix.sh" cleanup "$gui_build"
}

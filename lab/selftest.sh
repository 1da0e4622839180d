#!/usr/bin/env bash
# selftest.sh BUILD_DIR
# Sets the lab up with a few instances and checks from outside, through the
# registry, the files, cmd command lines and window probes, that the stand-ins
# answer as the program expects. Every wait is bounded.
set -u
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
c="$build/wineprefix/drive_c"
probe="$build/lab/labprobe.exe"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { timeout 60 "$root/scripts/wine-env.sh" "$build" "$@"; }
# Bytes compared as hex, so that CR LF and GBK bytes count.
hex() { od -An -tx1 -v | tr -d ' \n'; }
check_bytes() { # what actual expected
  [ "$(printf '%s' "$2" | hex)" == "$(printf '%s' "$3" | hex)" ] || fail "$1: got [$2], expected [$3]"
}
gbk() { printf "$1" | iconv -f UTF-8 -t GBK; }

# Ends what this test started, also after a failed check. An ended pid leaves
# the list at once: Wine may hand it to another test's process, which the
# cleanup would then kill.
pids=()
forget_process() {
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" == "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}
end_process() {
  win taskkill /F /PID "$1" >/dev/null
  forget_process "$1"
}
sim=""
cleanup() {
  for pid in "${pids[@]}"; do win taskkill /F /PID "$pid" >/dev/null 2>&1; done
  [ -z "$sim" ] || kill "$sim" 2>/dev/null
  win "$c/lab/Nox/bin/Nox.exe" -clone:Nox -quit >/dev/null 2>&1
}
trap cleanup EXIT

# Runs a command line as the program does (hidden, in folder $1, awaited)
# with its output redirected to a file; prints the file's bytes.
run_cmd() {
  rm -f "$c/lab/selftest.out"
  win "$probe" run "$1" 30000 "cmd /c $2 > C:\\lab\\selftest.out" || fail "command did not end: $2"
  cat "$c/lab/selftest.out" 2>/dev/null
}

# A visible window of exactly this class and title: sets hwnd, pid, module.
find_window() {
  local out
  out=$(win "$probe" window "$1" "$2" 20000) || { fail "no window $1 \"$2\""; return 1; }
  read -r hwnd pid module <<<"$out"
  pids+=("$pid")
}

"$root/scripts/lab-setup.sh" "$build" --ld 2 --memu 3 --nox 2 || { echo "FAIL: setup"; exit 1; }
profile="$c/users/$(win cmd /c 'echo %USERNAME%' | tr -d '\r\n')"

echo "== registry values and the files that detection tests"
while IFS='|' read -r key value strip file; do
  line=$(win reg query "$key" $value | tr -d '\r' | grep REG_SZ)
  folder=${line#*REG_SZ    }
  folder=${folder//"$strip"/}
  unix="$c/${folder#C:\\}"
  unix=${unix//\\//}
  [ -f "$unix$file" ] || fail "$key: \"$line\" does not lead to $file"
done <<'TABLE'
HKCU\Software\ChangZhi2\dnplayer|/v InstallDir||dnmultiplayer.exe
HKLM\SOFTWARE\Classes\apkfile\DefaultIcon|/ve|apk.ico|MEmu.exe
HKLM\SOFTWARE\Classes\Nox\shell\open\command|/ve|bin\Nox.exe %1 %2 %3|bin/Nox.exe
TABLE

echo "== LDPlayer instance files, read as the listing reads them"
vms="$c/lab/LDPlayer/vms"
check_bytes "LDPlayer folders" "$(ls "$vms" | tr '\n' ' ')" "leidian0 leidian1 "
for row in "leidian0 雷电多开0 5555" "leidian1 ldbox1 5557"; do
  read -r name title port <<<"$row"
  cfg=$(tr -d '\r\n ' <"$profile/AppData/Roaming/ChangZhi2/config/$name.config")
  cfg=${cfg#*statusSettings.playerName\":\"}
  check_bytes "$name title" "${cfg%%\"*}" "$title"
  vbox=$(cat "$vms/$name/leidian.vbox")
  vbox=${vbox#*hostport=\"}
  check_bytes "$name port" "${vbox%%\"*}" "$port"
done

echo "== MEmu management tool, run through cmd in its folder"
manage='C:\lab\Microvirt\MEmuHyperv'
# The third machine loses its title to show the tool's answer for a missing property.
sed -i '/name_tag/d' "$c/lab/Microvirt/MEmu/MemuHyperv VMs/MEmu_2/MEmu_2.memu"
list=$(run_cmd "$manage" "MEmuManage.exe list vms" | tr -d '\r')
echo "$list" | grep -Eqvx '"[^"]+" \{[0-9a-f-]{36}\}' && fail "list vms line not in the form \"NAME\" {uuid}: $list"
check_bytes "list vms names" "$(echo "$list" | cut -d'"' -f2 | tr '\n' ' ')" "MEmu MEmu_1 MEmu_2 "
while IFS='|' read -r name expected; do
  check_bytes "name_tag of $name" "$(run_cmd "$manage" "MEmuManage.exe guestproperty get \"$name\" name_tag" | hex)" \
    "$(gbk "$expected" | hex)"
done <<'TABLE'
MEmu|Value: 逍遥多开0\r\n
MEmu_1|Value: memubox1\r\n
MEmu_2|No value set!\r\n
TABLE
memu=$(cat "$c/lab/Microvirt/MEmu/MemuHyperv VMs/MEmu_1/MEmu_1.memu")
memu=${memu#*hostport=\"}
check_bytes "MEmu_1 port" "${memu%%\"*}" "21513"

echo "== Nox instance list and machine files"
xml=$(cat "$profile/AppData/Local/MultiPlayerManager/multiplayer.xml")
rows=""
while [[ $xml == *"<Instance "* ]]; do
  xml=${xml#*<Instance }
  element=${xml%%>*}
  title=${element#*name=\"}; title=${title%%\"*}
  id=${element#*id=\"}; id=${id%%\"*}
  name=${id//_0/}
  v=$(cat "$c/lab/Nox/bin/BignoxVMS/$name/$name.vbox" 2>/dev/null)
  before=${v%%5555*}
  head=${before%hostport*}
  rows+="$name $title ${v:${#head}+10:5};"
done
check_bytes "Nox listing" "$rows" "Nox 夜神多开0 62001;Nox_1 noxbox1 62025;"

echo "== LDPlayer: dnplayer windows, disk locks, ld.exe boot state"
printf '[boot]\r\ndelaySeconds=3600\r\n' >"$vms/leidian0/lab.ini"
printf '[boot]\r\ndelaySeconds=0\r\n' >"$vms/leidian1/lab.ini"
ld='"C:\lab\LDPlayer\ld.exe"'
check_bytes "ld.exe before start" "$(run_cmd 'C:\' "$ld -s 1 a" | hex)" ""
for index in 0 1; do
  win start /d 'C:\lab\LDPlayer' 'C:\lab\LDPlayer\dnplayer.exe' "index=$index" || fail "start dnplayer index=$index"
done
disk='C:\lab\LDPlayer\vms\leidian1\data.vmdk'
for title in 雷电多开0 ldbox1; do
  find_window LDPlayerMainFrame "$title" && check_bytes "module of $title" "$module" dnplayer.exe
done
ld1_pid=$pid
# A start of a running instance does nothing but still counts.
win 'C:\lab\LDPlayer\dnplayer.exe' index=1 && fail "a second dnplayer index=1 did not give up"
win "$probe" disk "$disk" locked 10000 || fail "leidian1 disk can be renamed while dnplayer runs"
age=$(win "$probe" age "$disk")
(( age >= 0 && age < 600 )) || fail "leidian1 disk time is not its start: $age s ago"
check_bytes "ld.exe a, booted" "$(run_cmd 'C:\' "$ld -s 1 a" | hex)" "$(printf '/system/bin/sh: a: not found\r\n' | hex)"
run_cmd 'C:\' "$ld -s 1 dumpsys activity" | grep -q 'mFocusedActivity: ActivityRecord{' ||
  fail "ld.exe dumpsys activity, booted: no focused activity"
check_bytes "ld.exe a, running but not booted" "$(run_cmd 'C:\' "$ld -s 0 a" | hex)" ""
end_process "$ld1_pid"
win "$probe" disk "$disk" free 10000 || fail "leidian1 disk still locked after its process ended"
win "$probe" nowindow LDPlayerMainFrame ldbox1 10000 || fail "ldbox1 window left after its process ended"

echo "== MEmu: MEmuConsole starts MEmu.exe; window, title widget, drags"
win "$c/lab/Microvirt/MEmu/MEmuConsole.exe" MEmu_1 || fail "MEmuConsole did not return"
if find_window Qt5QWindowIcon memubox1; then
  check_bytes "module of memubox1" "$module" MEmu.exe
  memu_pid=$pid
  widget=$(win "$probe" child "$hwnd" Qt5QWindowIcon main-frame-title-widgetWindow) ||
    fail "no title widget under the MEmu window"
  win "$probe" disk 'C:\lab\Microvirt\MEmu\MemuHyperv VMs\MEmu_1\disk1.vmdk' locked 10000 ||
    fail "MEmu_1 disk can be renamed while MEmu runs"
  # The tiling's shrink step: press above the widget, release lower; repeated until narrow enough.
  for _ in 1 2 3 4 5 6 7 8; do
    read -r left top width height <<<"$(win "$probe" rect "$widget")"
    (( width > 300 )) || break
    d=$((width - 300 < 10 ? 10 : width - 300))
    win "$probe" drag "$widget" 50 -2 50 "$d"
    for _ in $(seq 50); do [ "$(win "$probe" rect "$widget" | cut -d' ' -f3)" != "$width" ] && break; sleep 0.1; done
  done
  (( width <= 300 )) || fail "title widget still $width wide after the shrink drags"
  win "$probe" drag "$widget" 5 5 100 50
  moved=""
  for _ in $(seq 50); do
    read -r l t _ _ <<<"$(win "$probe" rect "$widget")"
    [ "$l $t" == "$((left + 100)) $((top + 50))" ] && { moved=yes; break; }
    sleep 0.1
  done
  [ -n "$moved" ] || fail "move drag by 100,50 from $left,$top left the widget at $l,$t"
  end_process "$memu_pid"
  win "$probe" disk 'C:\lab\Microvirt\MEmu\MemuHyperv VMs\MEmu_1\disk1.vmdk' free 10000 ||
    fail "MEmu_1 disk still locked after its process ended"
fi

echo "== Nox: -clone: with -package: starts, with -quit ends"
nox_disk='C:\lab\Nox\bin\BignoxVMS\Nox\Nox-disk2.vmdk'
win start /d 'C:\lab\Nox' 'C:\lab\Nox\bin\Nox.exe' -clone:Nox -package: || fail "start Nox"
nox_pid=""
find_window NoxPlayer 夜神多开0 && nox_pid=$pid
win "$probe" disk "$nox_disk" locked 10000 || fail "Nox disk can be renamed while the instance runs"
win "$c/lab/Nox/bin/Nox.exe" -clone:Nox -quit || fail "Nox -quit did not return"
if win "$probe" nowindow NoxPlayer 夜神多开0 10000; then
  # The instance ended itself: its pid is no longer ours.
  [ -z "$nox_pid" ] || forget_process "$nox_pid"
else
  fail "Nox window left after -quit"
fi
win "$probe" disk "$nox_disk" free 10000 || fail "Nox disk still locked after -quit"

echo "== launch logs: one line per start, also of a running instance"
while IFS='|' read -r log expected; do
  check_bytes "$log" "$(sort "$c/lab/$log" 2>/dev/null)" "$(printf "$expected")"
done <<'TABLE'
LDPlayer/launches.log|leidian0\r\nleidian1\r\nleidian1\r
Microvirt/MEmu/launches.log|MEmu_1\r
Nox/launches.log|Nox\r
TABLE

echo "== devsimctl: lab requests from the command line"
ctl() { win 'C:\lab\device\devsimctl.exe' "$@"; }
adb() { win 'C:\lab\device\adb.exe' "$@"; }
timeout 120 "$root/scripts/wine-env.sh" "$build" 'C:\lab\device\devicesim.exe' --unbooted 26130-26131 >/dev/null &
sim=$!
for _ in $(seq 100); do ctl 26130-26131 listening && break; sleep 0.1; done
ctl 26130-26131 listening || fail "devicesim does not listen on 26130-26131"
for port in 26130 26131; do adb connect "127.0.0.1:$port" >/dev/null; done
adb -s 127.0.0.1:26131 shell dumpsys activity >/dev/null 2>&1 && fail "unbooted device answered"
ctl 26130,26131 boot || fail "devsimctl boot of a port list"
ctl 26131 focused 中文.包/.活动 || fail "devsimctl focused"
line=$(adb -s 127.0.0.1:26131 shell dumpsys activity | grep -a mFocusedActivity | tr -d '\r')
check_bytes "focused component in GBK" "$line" "$(gbk '  mFocusedActivity: ActivityRecord{41e2 u0 中文.包/.活动 t7}')"
printf '\x89PNG\r\n\x1a\n\x00\xff' >"$build/selftest-screen.png"
ctl 26130-26131 screen "Z:$build/selftest-screen.png" || fail "devsimctl screen of a range"
check_bytes "screen served" "$(adb -s 127.0.0.1:26130 exec-out screencap -p | hex)" \
  "$(hex <"$build/selftest-screen.png")"
check_bytes "devsimctl log" "$(ctl 26131 log | hex)" \
  "$(printf 'connect\nshell\tdumpsys\tactivity\nshell\tdumpsys\tactivity\n' | hex)"
while IFS='|' read -r expected args; do
  # shellcheck disable=SC2086
  ctl $args >/dev/null 2>&1
  check_bytes "exit code of devsimctl $args" "$?" "$expected"
done <<'TABLE'
1|26199 boot
1|26199 listening
2|26130 bogus
2|26130-26131 log
2|26131-26130 boot
2|26130 boot-after
2|26130 screen Z:/no/such/file
3|26130 file /no/such/file
TABLE
# The device tests listen on these ports next: the simulator must be gone.
kill "$sim"
wait "$sim"
sim=""

echo "== setup again with other counts gives exactly those instances"
"$root/scripts/lab-setup.sh" "$build" --ld 1 --memu 0 --nox 1 >/dev/null || fail "second setup"
check_bytes "LDPlayer folders" "$(ls "$vms" | tr '\n' ' ')" "leidian0 "
check_bytes "LDPlayer configs" "$(ls "$profile/AppData/Roaming/ChangZhi2/config" | tr '\n' ' ')" "leidian0.config "
check_bytes "MEmu list vms" "$(run_cmd "$manage" "MEmuManage.exe list vms" | hex)" ""
check_bytes "Nox elements" "$(grep -c '<Instance ' "$profile/AppData/Local/MultiPlayerManager/multiplayer.xml")" 1
check_bytes "Nox folders" "$(ls "$c/lab/Nox/bin/BignoxVMS" | tr '\n' ' ')" "Nox "

if (( failures > 0 )); then
  echo "lab self-test: $failures check(s) failed"
  exit 1
fi
echo "lab self-test: passed"

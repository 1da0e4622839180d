#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and starts it under Wine in a
# prefix of its own (build/run/wineprefix) with the emulator lab: three
# stand-in instances of each product, LDPlayer selected on the first run.
# With a display it runs there until you close it; without one it runs on
# Xvfb, saves a screenshot and stops.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target mnqctl lab -j "$(nproc)"
run=build/run
mkdir -p "$run"
run=$(cd "$run" && pwd)
# The lab's programs are installed from the folder they were built in.
ln -sfn "$PWD/build/windows/lab" "$run/lab"
exe=$PWD/build/windows/mnqctl.exe

scripts/lab-setup.sh "$run" --ld 3 --memu 3 --nox 3  # on an Xvfb display of its own
settings="$run/wineprefix/drive_c/users/$(id -un)/AppData/Roaming/brelon/config/mnq.config"
if [ ! -f "$settings" ]; then
  mkdir -p "$(dirname "$settings")"
  printf '[mnq]\r\nmnqDefault=ld\r\n' >"$settings"
fi

# The lab's adb beside the program (unless adb is there already), and one
# simulated device per MEmu and Nox instance, so that a boot ends with the
# device answering. LDPlayer boots end through the lab's own console tool.
if [ ! -f build/windows/adb/adb.exe ]; then
  mkdir -p build/windows/adb
  cp build/windows/lab/adb-files/* build/windows/adb/
fi
start_devices() {
  scripts/wine-env.sh "$run" 'C:\lab\device\devicesim.exe' 21503 21513 21523 62001 62025 62049 \
    </dev/null >"$run/devicesim.log" 2>&1 &
}

if [ -n "${DISPLAY:-}" ]; then
  scripts/wine-prefix.sh cleanup "$run"  # back to your own display
  start_devices
  exec scripts/wine-env.sh "$run" "$exe"
fi
trap 'scripts/wine-prefix.sh cleanup "$run"' EXIT
start_devices

scripts/wine-env.sh "$run" "$exe" >"$run/mnqctl.log" 2>&1 &
display=$(cat "$run/xvfb.display")
caption="澜拓群控模拟器 - 3.12"
for _ in $(seq 1 120); do
  DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q "$caption" && break
  sleep 0.5
done
sleep 3  # the first list cycles fill the instance list
DISPLAY=$display import -window root -crop 1000x700+0+0 "$run/screenshot.png"
echo "screenshot: $run/screenshot.png"

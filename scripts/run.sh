#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and starts it under Wine in a
# prefix of its own (build/run/wineprefix). With a display it runs there until
# you close it; without one it runs on Xvfb, saves a screenshot and stops.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target mnqctl -j "$(nproc)"
run=build/run
mkdir -p "$run"
run=$(cd "$run" && pwd)
exe=$PWD/build/windows/mnqctl.exe

if [ -n "${DISPLAY:-}" ]; then
  scripts/wine-prefix.sh prefix "$run"
  exec scripts/wine-env.sh "$run" "$exe"
fi

scripts/wine-prefix.sh setup "$run"
trap 'scripts/wine-prefix.sh cleanup "$run"' EXIT
scripts/wine-env.sh "$run" "$exe" >"$run/mnqctl.log" 2>&1 &
display=$(cat "$run/xvfb.display")
caption="澜拓群控模拟器 - 3.12"
for _ in $(seq 1 120); do
  DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q "$caption" && break
  sleep 0.5
done
sleep 1  # let the first paint finish
DISPLAY=$display import -window root -crop 1000x700+0+0 "$run/screenshot.png"
echo "screenshot: $run/screenshot.png"

#!/usr/bin/env bash
# lab-device-setup.sh BUILD_DIR
# Installs the device stand-ins built in BUILD_DIR/lab into the prefix
# BUILD_DIR/wineprefix (which must exist): a working findstr.exe in the system
# folder, loaded in place of Wine's own (which prints nothing) through a
# native DLL override, and aapt.exe, adb.exe, devicesim.exe, devsimctl.exe
# and scriptengine.exe in C:\lab\device\.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/lab"
for exe in aapt adb devicesim devsimctl findstr scriptengine; do
  [ -f "$bin/$exe.exe" ] || { echo "$bin/$exe.exe is missing: build the target lab first" >&2; exit 1; }
done
c="$build/wineprefix/drive_c"
[ -d "$c/windows/system32" ] || { echo "no prefix in $build/wineprefix" >&2; exit 1; }

cp --remove-destination "$bin/findstr.exe" "$c/windows/system32/findstr.exe"
mkdir -p "$c/lab/device"
for exe in aapt adb devicesim devsimctl scriptengine; do
  cp --remove-destination "$bin/$exe.exe" "$c/lab/device/$exe.exe"
done

cat >"$build/lab-device.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"findstr.exe"="native"
REG
timeout 60 "$here/wine-env.sh" "$build" regedit /S "$build/lab-device.reg"
echo "lab: findstr, aapt, adb, devicesim, devsimctl and scriptengine installed in $build/wineprefix"

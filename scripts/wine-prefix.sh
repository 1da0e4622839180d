#!/usr/bin/env bash
# wine-prefix.sh setup|prefix|cleanup BUILD_DIR
# setup: starts an Xvfb display of the build folder's own and makes its Wine
# prefix (once; later runs reuse it). prefix: only the prefix, for the display
# already set. cleanup: ends Wine and the display.
set -eu
action=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prefix="$build/wineprefix"
# Bump when the prefix's make-up changes, so that old prefixes are made anew.
prefix_version=3

start_xvfb() {
  if [ -f "$build/xvfb.pid" ] && kill -0 "$(cat "$build/xvfb.pid")" 2>/dev/null; then
    return 0
  fi
  for n in $(seq 90 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
    echo $! >"$build/xvfb.pid"
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n" >"$build/xvfb.display"; return 0; }
      kill -0 "$(cat "$build/xvfb.pid")" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

make_prefix() {
  if [ "$(cat "$prefix/.mnq-ready" 2>/dev/null)" = "$prefix_version" ]; then
    return 0
  fi
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  "$here/wine-env.sh" "$build" wineboot --init >"$build/wineboot.log" 2>&1
  WINEPREFIX="$prefix" wineserver -w
  # Chinese glyphs need a CJK font that the prefix can see; the program asks for
  # 宋体 and 微软雅黑, which Wine maps to it through the substitutes below.
  font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  cp "$font" "$prefix/drive_c/windows/Fonts/"
  # regedit reads Chinese key names only from a UTF-16 file.
  iconv -f UTF-8 -t UTF-16 >"$build/fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"宋体"="WenQuanYi Micro Hei"
"微软雅黑"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"

; No window manager runs on the test display: Wine draws the captions itself.
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
  "$here/wine-env.sh" "$build" regedit /S "$build/fonts.reg" >>"$build/wineboot.log" 2>&1
  WINEPREFIX="$prefix" wineserver -w
  echo "$prefix_version" >"$prefix/.mnq-ready"
}

# Whether a process of this prefix runs whose command line holds $1.
prefix_runs() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF "$1" && return 0
  done
  return 1
}

# The first Wine process of a prefix starts the Wine server and its services,
# and they keep that process's output open until the prefix shuts down: a test
# that happened to come first would hold ctest until every other test had
# ended. So a keeper with no output comes first and holds them for the run.
start_keeper() {
  if [ -f "$build/wine-keeper.pid" ] && kill -0 "$(cat "$build/wine-keeper.pid")" 2>/dev/null; then
    return 0
  fi
  setsid bash -c 'sleep infinity | exec "$0" "$1" cmd' "$here/wine-env.sh" "$build" </dev/null >/dev/null 2>&1 &
  echo $! >"$build/wine-keeper.pid"
  for _ in $(seq 1 600); do
    prefix_runs 'services.exe' && prefix_runs 'explorer.exe' && return 0
    sleep 0.1
  done
  echo "the Wine keeper did not bring up the prefix's services" >&2
  return 1
}

stop_keeper() {
  if [ -f "$build/wine-keeper.pid" ]; then
    kill -- "-$(cat "$build/wine-keeper.pid")" 2>/dev/null || true
    rm -f "$build/wine-keeper.pid"
  fi
}

case "$action" in
  setup)
    start_xvfb
    make_prefix
    start_keeper
    ;;
  prefix)
    make_prefix
    ;;
  cleanup)
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    stop_keeper
    if [ -f "$build/xvfb.pid" ]; then
      kill "$(cat "$build/xvfb.pid")" 2>/dev/null || true
      rm -f "$build/xvfb.pid" "$build/xvfb.display"
    fi
    ;;
  *)
    echo "usage: $0 setup|prefix|cleanup BUILD_DIR" >&2
    exit 2
    ;;
esac

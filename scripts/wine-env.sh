#!/usr/bin/env bash
# wine-env.sh BUILD_DIR PROGRAM [ARGS...]
# Runs PROGRAM under Wine with the build folder's prefix and display.
set -u
build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=${WINEDEBUG:--all}
# Keeps Wine from offering to install Mono and Gecko into the prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Chinese command-line arguments reach the Windows side intact only in a UTF-8 locale.
export LC_ALL=C.UTF-8
if [ -f "$build/xvfb.display" ]; then
  DISPLAY=$(cat "$build/xvfb.display")
  export DISPLAY
fi
exec wine "$@"

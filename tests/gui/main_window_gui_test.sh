#!/usr/bin/env bash
# main_window_gui_test.sh BUILD_DIR
# Starts the program with no settings file and an empty program folder, waits
# until start-up has settled, and compares what win_probe sees of the main
# window with expected_main_window.txt. Leaves a screenshot in
# BUILD_DIR/screenshots/main_window.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

expected_file="$here/expected_main_window.txt"

if [ ! -f "$gui_build/mnqctl.exe" ]; then
  echo "missing $gui_build/mnqctl.exe: build the mnqctl target" >&2
  exit 1
fi

# The program folder decides the boot-script menu (its "adbscript" folder), so
# the program runs from a folder of this test's own. The check marks at
# start-up follow the stored settings: start from none.
gui_prepare_run main_window ""
run=$gui_run

gui_start_program "$run/mnqctl.exe" "$run/mnqctl.log"
gui_wait_window "$caption" 90 || exit 1
echo "window visible after $SECONDS s"

# Start-up goes on after the window shows (check marks, the first monitor
# cycle renames "绑定模拟器"), so poll until the dump matches or time runs out.
expected=$(grep -v '^#' "$expected_file")
actual=""
deadline=$((SECONDS + 60))
while :; do
  actual=$(gui_probe dump "$caption")
  [ "$actual" = "$expected" ] && break
  [ "$SECONDS" -ge "$deadline" ] && break
  gui_program_alive || break
  sleep 0.5
done

gui_screenshot "$gui_build/screenshots/main_window.png" ||
  echo "could not save the screenshot" >&2

if [ "$actual" = "$expected" ]; then
  echo "main window matches $(basename "$expected_file") after $SECONDS s"
else
  failures=1
  echo "main window differs from $(basename "$expected_file") (- expected, + seen):"
  diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
  gui_program_alive || echo "(the program is no longer running; its log: $run/mnqctl.log)"
fi

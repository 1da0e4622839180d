#!/usr/bin/env bash
# about_windows_gui_test.sh BUILD_DIR
# The four information windows under "更多...": each opens from its menu item,
# and what win_probe sees of it from outside (caption, outer size, position,
# every control) must equal its block in expected_about_windows.txt. While one
# is open the main window takes no input. Screenshots go to
# BUILD_DIR/tests/gui/about_windows/.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

wm_close=16
expected_file="$here/expected_about_windows.txt"

# gui_wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
window_gone() { ! gui_probe find "$1" >/dev/null 2>&1; }
main_enabled_is() { [ "$(gui_probe enabled "$caption" 2>/dev/null)" = "$1" ]; }
# expected_block CAPTION: the lines of that window's block, comments left out.
expected_block() {
  grep -v '^#' "$expected_file" | awk -v c="caption \"$1\"" '$0 == c { on = 1 } on && $0 == "" { exit } on'
}
seen() { gui_probe dump "$1" && printf 'position %s\n' "$(gui_probe rect "$1" | cut -d' ' -f1,2)"; }

gui_prepare_run about_windows ""
shots="$gui_run"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }

for item in 关于qoz指令 关于运行计划 关于澜拓群控 加入我们; do
  window=$item
  expected=$(expected_block "$window")
  [ -n "$expected" ] || { fail "no block for $window in $(basename "$expected_file")"; continue; }
  gui_probe menu-command "$caption" 更多... "$item" >/dev/null || { fail "no menu item 更多.../$item"; continue; }
  gui_wait_window "$window" 30 || { fail "$window did not open"; continue; }
  actual=""
  deadline=$((SECONDS + 15))
  until [ "$actual" = "$expected" ] || [ "$SECONDS" -ge "$deadline" ]; do
    actual=$(seen "$window")
    [ "$actual" = "$expected" ] || sleep 0.3
  done
  if [ "$actual" != "$expected" ]; then
    fail "$window differs from its table (- expected, + seen):"
    diff -u --label expected --label seen <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
  fi
  enabled=$(gui_probe enabled "$caption")
  [ "$enabled" = 0 ] || fail "the main window takes input while $window is open (enabled: '$enabled')"
  shot="$shots/$window.png"
  gui_screenshot "$shot" && echo "screenshot: $shot" || fail "no screenshot of $window"
  gui_probe post "$window" "$wm_close" 0 0 >/dev/null || fail "could not close $window"
  gui_wait_for 15 window_gone "$window" || fail "$window stayed open after its close box"
  gui_wait_for 15 main_enabled_is 1 || fail "the main window stayed disabled after $window closed"
done
echo "$failures failure(s)"

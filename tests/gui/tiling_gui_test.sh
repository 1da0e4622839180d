#!/usr/bin/env bash
# tiling_gui_test.sh BUILD_DIR
# "排版" on the real program with three lab MEmu windows (960 x 560 at 100, 100)
# and a lookalike: a top-level window of the same class without the title
# widget (tests/gui/qt_lookalike_window.cpp). With LDPlayer selected nothing
# moves; with MEmu selected the three stand at (0, 0), (300, 0) and (600, 0)
# of the 1280-pixel screen, at most 300 wide, and the lookalike stays.
# Screenshots go to BUILD_DIR/tests/gui/tiling/.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

lookalike_pgid=""
gui_cleanup_first() {
  [ -n "$lookalike_pgid" ] && kill -KILL -- "-$lookalike_pgid" 2>/dev/null
  gui_end_lab_instances
}

memu_titles=(逍遥多开0 memubox1 逍遥多开2)
lookalike="Qt lookalike"
# How long the handler may take: three windows, each one shrink step of 100 ms.
arrange_limit_ms=30000

# rects: "TITLE: left top width height" for every window of the test, one per line.
rects() {
  local title
  for title in "${memu_titles[@]}" "$lookalike"; do
    printf '%s: %s\n' "$title" "$(gui_probe rect "$title" 2>/dev/null)"
  done
}
# arrange: presses "排版"; returns once its handler has ended (the window answers again).
arrange() {
  gui_probe click "$caption" 排版 >/dev/null || { fail "no button 排版"; return 1; }
  arrange_ms=$(gui_probe ping "$caption" "$arrange_limit_ms") || { fail "排版 did not end within $arrange_limit_ms ms"; return 1; }
}
# tiled: the MEmu windows stand in the first three cells, each at most 300 wide.
tiled() {
  local title left top width height corners=""
  for title in "${memu_titles[@]}"; do
    read -r left top width height <<<"$(gui_probe rect "$title" 2>/dev/null)"
    [ -n "${width:-}" ] && [ "$width" -le 300 ] || return 1
    corners="$corners$left,$top "
  done
  [ "$(printf '%s\n' $corners | sort -t, -k1n | paste -sd' ')" = "0,0 300,0 600,0" ]
}

gui_prepare_run tiling ""
gui_crlf '[mnq]' mnqDefault=ld startType=0 >"$gui_settings"
shots="$gui_run"
gui_start_program "$gui_run/mnqctl.exe" "$gui_run/mnqctl.log"
gui_wait_window "$caption" 90 || { failures=1; exit 1; }

for name in MEmu MEmu_1 MEmu_2; do
  setsid "$gui_wine" 'C:\lab\Microvirt\MEmu\MEmu.exe' "$name" </dev/null >/dev/null 2>&1 &
done
setsid "$gui_wine" "$gui_build/tests/gui/qt_lookalike_window.exe" "$lookalike" </dev/null >/dev/null 2>&1 &
lookalike_pgid=$!
# Ended by pid group in cleanup; no job notice from the shell then.
disown
for title in "${memu_titles[@]}" "$lookalike"; do
  gui_wait_window "$title" 60 || { failures=$((failures + 1)); exit 1; }
done

gui_screenshot "$shots/before.png" && echo "screenshot: $shots/before.png" || fail "no screenshot before"
screen_width=$(identify -format %w "$shots/before.png" 2>/dev/null)
[ "$screen_width" = 1280 ] || fail "the screen is ${screen_width:-?} pixels wide, not 1280: four columns expected"
before=$(rects)
echo "before:"
printf '%s\n' "$before"

# LDPlayer selected: the handler ends without a drag. The drags would be posted
# before it ends, so a few seconds show any move.
arrange && echo "排版 with LDPlayer took $arrange_ms ms"
deadline=$((SECONDS + 3))
while [ "$SECONDS" -lt "$deadline" ]; do
  now=$(rects)
  [ "$now" = "$before" ] || { fail "a window moved with LDPlayer selected:"; printf '%s\n' "$now"; break; }
  sleep 0.3
done

# MEmu selected.
gui_probe menu-command "$caption" 模拟器配置 默认模拟器 逍遥模拟器 >/dev/null || fail "no menu item 逍遥模拟器"
gui_wait_row "$caption" MEmu_2 . 30 >/dev/null || fail "the MEmu instances never showed"
arrange && echo "排版 with MEmu took $arrange_ms ms"
deadline=$((SECONDS + 15))
until tiled || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.3; done
after=$(rects)
echo "after:"
printf '%s\n' "$after"
tiled || fail "the MEmu windows do not stand at (0, 0), (300, 0), (600, 0) at most 300 wide"
[ "$(printf '%s\n' "$after" | grep "^$lookalike:")" = "$(printf '%s\n' "$before" | grep "^$lookalike:")" ] ||
  fail "the lookalike window moved"
gui_screenshot "$shots/after.png" && echo "screenshot: $shots/after.png" || fail "no screenshot after"
echo "$failures failure(s)"

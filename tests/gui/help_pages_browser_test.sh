#!/usr/bin/env bash
# help_pages_browser_test.sh BUILD_DIR
# The real program under Wine serves its help pages to headless Chromium on the
# Linux side: the browser must decode the GBK pages (their text comes back in
# UTF-8 from --dump-dom) and screenshots of both go to BUILD_DIR/screenshots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gui_lib.sh"
gui_test_start "$1"

shots="$gui_build/screenshots"
profile=""

gui_cleanup_last() { [ -n "$profile" ] && rm -rf "$profile"; }

browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "chromium is not on PATH (scripts/install-deps.sh installs it)"; exit 1; }

gui_wait_port_free 8088 240 || exit 1
mkdir -p "$shots"
gui_prepare_run help_browser $'[mnq]\r\nmnqDefault=ld\r\n'
run=$gui_run
gui_start_program "$run/mnqctl.exe" "$run/mnqctl.log"
deadline=$((SECONDS + 90))
until curl -s --max-time 2 -o /dev/null "$api/help"; do
  gui_program_alive || { echo "the program ended before it served on 8088"; failures=1; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "nothing answered on 8088 after 90 s"; failures=1; exit 1; }
  sleep 0.3
done

profile=$(mktemp -d)
browser_flags=(--headless --disable-gpu --disable-quic --no-first-run
               --disable-background-networking --disable-component-update --disable-sync
               --hide-scrollbars --user-data-dir="$profile")
[ "$(id -u)" -eq 0 ] && browser_flags+=(--no-sandbox)

# browse ARGS...: one bounded Chromium run; its stderr is noise unless it fails.
browse() {
  timeout -k 5 60 "$browser" "${browser_flags[@]}" "$@" 2>"$run/chromium.err"
}

# check_page PATH SHOT TEXT...: the decoded DOM holds every TEXT, and no
# replacement character, which a wrong decoding would leave.
check_page() {
  local path=$1 shot=$2 dom text
  shift 2
  dom=$(browse --dump-dom "$api$path") || { fail "$path: chromium --dump-dom failed: $(tail -3 "$run/chromium.err")"; return; }
  printf '%s' "$dom" >"$run/${shot%.png}.dom.html"
  for text in "$@"; do
    printf '%s' "$dom" | grep -qF "$text" || fail "$path: decoded page lacks \"$text\""
  done
  printf '%s' "$dom" | grep -qF $'\xef\xbf\xbd' && fail "$path: decoded page holds U+FFFD"
  rm -f "$shots/$shot"
  browse --window-size=1280,1800 --screenshot="$shots/$shot" "$api$path" >/dev/null ||
    fail "$path: chromium --screenshot failed: $(tail -3 "$run/chromium.err")"
  [ -s "$shots/$shot" ] || fail "$path: no screenshot $shots/$shot"
}

check_page /help help.png "<title>栖桐群控模拟器API接口</title>" 更改模拟器 "1=雷电，2=夜神，3=逍遥" "1|调用成功"
check_page /qoz qoz.png "<title>栖桐群控模拟器API接口</title>" qozCompareImage 通过截取指定区域图片进行对比 判断次数

echo "$failures failure(s)"

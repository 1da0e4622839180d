#!/usr/bin/env bash
# test-under-load.sh [RUNS]: the README's test command RUNS times in a row
# (1 when not given), each with one busy process per core beside it, the
# cheapest way to find a race before a user with many instances does.
# Not part of CI. Prints each run's last ctest summary line.
set -u
cd "$(dirname "$0")/.."
runs=${1:-1}
if ! command -v stress-ng >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends stress-ng >/dev/null || exit 1
fi
mkdir -p build
status=0
for run in $(seq 1 "$runs"); do
  stress-ng --cpu "$(nproc)" >/dev/null 2>&1 &
  load=$!
  log=build/test-under-load-$run.log
  scripts/test.sh >"$log" 2>&1 || status=1
  kill "$load" 2>/dev/null
  wait "$load" 2>/dev/null
  echo "run $run: $(grep -E 'tests passed' "$log" | tr '\n' ';')"
done
exit $status

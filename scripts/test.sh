#!/usr/bin/env bash
# Sets up a fresh machine, builds the presets and runs every test tier: the
# host's unit tests, a few seconds of each fuzz target from its seeds, and the
# Windows tiers, which also start the release build's program. The Windows run
# comes last, so ctest's summary closes the output.
set -u
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1
jobs=$(nproc)
status=0
for preset in host fuzz release windows; do
  cmake --preset "$preset" >/dev/null || exit 1
  cmake --build --preset "$preset" -j "$jobs" || exit 1
done
scripts/make-release-archive.sh build/release || exit 1
ctest --preset host -j "$jobs" || status=1
ctest --preset fuzz -j "$jobs" || status=1
ctest --preset windows -j "$jobs" || status=1
exit $status

#!/usr/bin/env bash
# short_run.sh FUZZER SEEDS WORK SECONDS: runs FUZZER for SECONDS from the seed
# corpus, new inputs into WORK/corpus (the seeds stay as they are), a crashing
# input into WORK/. libFuzzer's exit status fails the test on a crash, a
# leak, a timeout or a sanitizer report.
set -u
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/appdata"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"

#!/usr/bin/env bash
# catalogue_list_bench.sh BUILD_DIR [COUNT...]
# Sets the lab up with COUNT instances of each product (10 and 100 when not
# given) and prints the time of one catalogue list cycle per product.
set -eu
build=$(cd "$1" && pwd)
shift
[ $# -gt 0 ] || set -- 10 100
here=$(cd "$(dirname "$0")" && pwd)
for n in "$@"; do
  echo "== $n instances of each product"
  "$here/../support/run-with-lab.sh" "$build" "$n" "$n" "$n" "$build/tests/bench/catalogue_list_bench.exe" 5
done

#!/usr/bin/env bash
# run-with-lab.sh BUILD_DIR LD MEMU NOX PROGRAM [ARGS...]
# Installs the lab with the given instance counts, then runs a Windows program
# in the same prefix. Tests that use it take the "lab" resource lock.
set -eu
build=$1 ld=$2 memu=$3 nox=$4
shift 4
here=$(cd "$(dirname "$0")/../.." && pwd)
"$here/scripts/lab-setup.sh" "$build" --ld "$ld" --memu "$memu" --nox "$nox" >/dev/null
exec timeout 600 "$here/scripts/wine-env.sh" "$build" "$@"

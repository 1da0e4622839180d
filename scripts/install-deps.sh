#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Does nothing when they are all there already.
set -eu
packages=(
  cmake make g++ googletest libstb-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei
  imagemagick x11-apps x11-utils curl
  clang-14 libclang-rt-14-dev  # the fuzz preset: clang, libFuzzer and its sanitizers
  chromium wrk iproute2  # help pages in a real browser; tests/bench/api_bench.sh; ss for port checks
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

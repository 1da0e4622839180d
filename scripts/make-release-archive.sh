#!/usr/bin/env bash
# make-release-archive.sh [BUILD_DIR]: the zip a user downloads, made from a
# release build (cmake --preset release && cmake --build --preset release):
# BUILD_DIR/mnqctl-VERSION-win64.zip with one folder mnqctl-VERSION holding
# mnqctl.exe, adb\ when the build was given the adb files (MNQ_ADB_DIR), and
# README.txt on how to start. mnqctl.exe.debug stays in BUILD_DIR: keep it
# with the release to read a user's crash.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
cache="$build/CMakeCache.txt"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }

[ -f "$cache" ] || { echo "no CMakeCache.txt in $build: configure with cmake --preset release" >&2; exit 1; }
[ "$(cached MNQ_RELEASE)" = ON ] || { echo "$build is no release build (MNQ_RELEASE is not ON)" >&2; exit 1; }
[ -f "$build/mnqctl.exe" ] || { echo "no $build/mnqctl.exe: cmake --build --preset release" >&2; exit 1; }
version=$(cached CMAKE_PROJECT_VERSION)
adb_dir=$(cached MNQ_ADB_DIR)
name="mnqctl-$version"

stage="$build/archive"
rm -rf "$stage"
mkdir -p "$stage/$name"
cp "$build/mnqctl.exe" "$stage/$name/"
if [ -n "$adb_dir" ]; then
  mkdir "$stage/$name/adb"
  cp "$adb_dir/adb.exe" "$adb_dir/AdbWinApi.dll" "$adb_dir/AdbWinUsbApi.dll" "$stage/$name/adb/"
fi
# Notepad reads UTF-8 with a byte-order mark on every Windows, and wants CR LF.
{ printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$here/release/README.txt"; } >"$stage/$name/README.txt"

archive="$build/$name-win64.zip"
rm -f "$archive"
(cd "$stage" && cmake -E tar cf "$archive" --format=zip "$name")
rm -rf "$stage"
echo "$archive: $(stat -c %s "$archive") bytes (mnqctl.exe $(stat -c %s "$build/mnqctl.exe") bytes)"

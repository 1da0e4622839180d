#!/usr/bin/env bash
# check-includes.sh [SOURCE_DIR]: fails when an include runs against the
# direction of the folders: a folder may include itself and the folders below
# it only (platform, resources < core < ui < catalogue < device < automation < api < shell).
# The lab shares no code with the program, and the program knows neither the
# lab nor the tests.
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
rank() {
  case $1 in
    platform | resources) echo 0 ;; core) echo 1 ;; ui) echo 2 ;; catalogue) echo 3 ;; device) echo 4 ;;
    automation) echo 5 ;; api) echo 6 ;; shell) echo 7 ;; *) echo -1 ;;
  esac
}
bad=0
for folder in platform core ui catalogue device automation api shell lab; do
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    if [ "$folder" = lab ]; then
      [ "$target" = lab ] && continue
    else
      from=$(rank "$folder")
      to=$(rank "$target")
      [ "$to" -ge 0 ] && [ "$to" -le "$from" ] && continue
    fi
    echo "$file includes $target/: against the direction of the folders" >&2
    bad=1
  done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include=*.cpp --include=*.h --include=*.rc)
done
[ $bad -eq 0 ] && echo "includes run one way"
exit $bad

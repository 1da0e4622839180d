#!/usr/bin/env bash
# Draws the window icon (128 x 128, 32 bits), the nine 30 x 30 button
# pictures and the two 64 x 64 pictures of the information windows with
# ImageMagick. The .ico files are committed; run this only to change a picture.
set -eu
cd "$(dirname "$0")/icons"

convert -size 128x128 xc:none \
  -fill '#1565c0' -draw 'roundrectangle 4,4 123,123 26,26' \
  -fill '#e3f2fd' -draw 'roundrectangle 22,26 72,70 6,6' -draw 'roundrectangle 58,46 108,90 6,6' \
  -fill '#1565c0' -draw 'roundrectangle 28,32 66,64 3,3' -draw 'roundrectangle 64,52 102,84 3,3' \
  -fill '#ffca28' -draw 'rectangle 30,98 98,106' \
  -define icon:auto-resize=128 app.ico

button() {  # name, draw commands...
  local name=$1; shift
  convert -size 30x30 xc:none "$@" -define icon:auto-resize=30 "$name.ico"
}
button power_on  -fill none -stroke '#2e7d32' -strokewidth 3 -draw 'arc 5,5 25,25 300,240' -draw 'line 15,3 15,14'
button power_off -fill '#c62828' -draw 'roundrectangle 6,6 24,24 3,3'
button clone     -fill none -stroke '#455a64' -strokewidth 2 -draw 'rectangle 4,4 18,18' -fill '#90a4ae' -draw 'rectangle 11,11 26,26'
button delete    -stroke '#c62828' -strokewidth 4 -draw 'line 7,7 23,23' -draw 'line 23,7 7,23'
button arrange   -fill '#1565c0' -draw 'rectangle 3,3 13,13' -draw 'rectangle 17,3 27,13' -draw 'rectangle 3,17 13,27' -draw 'rectangle 17,17 27,27'
button install   -fill '#2e7d32' -draw 'rectangle 11,3 19,15' -draw 'polygon 5,14 25,14 15,25' -draw 'rectangle 4,25 26,27'
button adb       -fill '#263238' -draw 'roundrectangle 2,5 28,25 3,3' -stroke '#76ff03' -strokewidth 2 -draw 'line 7,11 12,15' -draw 'line 12,15 7,19' -draw 'line 14,20 22,20'
button capture   -fill '#6a1b9a' -draw 'roundrectangle 2,8 28,26 3,3' -draw 'rectangle 9,4 21,9' -fill white -draw 'circle 15,17 15,11' -fill '#6a1b9a' -draw 'circle 15,17 15,14'
button api       -fill none -stroke '#ef6c00' -strokewidth 3 -draw 'polyline 11,5 6,15 11,25' -draw 'polyline 19,5 24,15 19,25'
# The 64 x 64 pictures of the information windows: an information symbol and two persons.
picture() {  # name, draw commands...
  local name=$1; shift
  convert -size 64x64 xc:none "$@" -define icon:auto-resize=64 "$name.ico"
}
picture about_info   -fill '#1976d2' -draw 'circle 32,32 32,2' -fill white -draw 'circle 32,17 32,12' -draw 'roundrectangle 27,25 37,51 3,3'
picture about_people -fill '#90a4ae' -draw 'circle 42,18 42,8' -draw 'ellipse 42,52 17,20 180,360' -fill '#1976d2' -draw 'circle 24,24 24,13' -draw 'ellipse 24,60 20,22 180,360'
identify app.ico power_on.ico | head -3

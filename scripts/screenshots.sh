#!/usr/bin/env bash
# Writes pictures of the desktop program into build/screenshots/: the main window in its
# compact and full forms with a three-item list, the window with each menu open, and
# the version dialog. Drawn on Qt's offscreen platform, so no display is needed; the
# program's settings go to a folder of their own, never the user's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh ostrivane_screenshots >/dev/null
out="$PWD/build/screenshots"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
OSTRIVANE_HOME="$home" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  build/bin/ostrivane_screenshots "$out"
rm -f "$out/sample.qvn"
ls "$out"/*.png

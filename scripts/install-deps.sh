#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the benchmarks need.
set -euo pipefail
packages=(
  # the build and the tests (GoogleTest, GoogleMock); clang and its sanitizer and libFuzzer
  # runtimes (only recommended by clang, so named here) for the fuzzers
  build-essential cmake ninja-build libgtest-dev libgmock-dev
  clang libclang-rt-dev
  # sound (ALSA) in src/platform; the desktop program's Qt 6, its SVG icon support and a
  # Japanese font for its texts (IPAGothic also stands in for "MS Gothic")
  libasound2-dev qt6-base-dev libqt6svg6 fonts-ipafont-gothic
  # the desktop program's whole-program test: a virtual X server and keys sent to it
  xvfb xauth xdotool
  # the time zones the tests set (Asia/Tokyo, Europe/Berlin)
  tzdata
  # the reference tools of the mirror tests and the benchmarks
  rsync bc
  # the manual page check of the install test
  groff-base
  # the LZH archiver reads archives through liblhasa; lhasa, bsdtar and zip are the
  # reference tools of its tests and its benchmark
  pkg-config liblhasa-dev lhasa libarchive-tools zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

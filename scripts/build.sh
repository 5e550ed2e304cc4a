#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with OSTRIVANE_SANITIZE=1), with
# warnings counted as errors. Target names given as arguments build only those
# (scripts/build.sh ostrivane-cli). The build's own output goes to standard error, so
# standard output holds only the build folder's name.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${OSTRIVANE_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  flags=(-DOSTRIVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
scripts/configure.sh "$dir" "${flags[@]}"
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}" >&2
echo "$dir"

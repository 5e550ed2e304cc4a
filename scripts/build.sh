#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with OSTRIVANE_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${OSTRIVANE_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  flags=(-DOSTRIVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
echo "$dir"

#!/usr/bin/env bash
# Configures the build folder DIR with Ninja, warnings counted as errors and, when it is
# installed, the compiler cache; the other arguments go to cmake as they are.
#
#   scripts/configure.sh DIR [CMAKE_ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
flags=(-DOSTRIVANE_WERROR=ON)
if command -v ccache >/dev/null; then
  # Paths below the folder that holds this checkout are hashed relative to it, and the
  # build folder is left out of the hash (with -g it would be in), so another checkout or
  # a fresh clone (CI) reuses what this one compiled; the price is that a reused object's
  # debug information names the other build folder. The settings go into the build
  # folder's compile commands, so a build started by hand uses them too.
  launcher="env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")};CCACHE_NOHASHDIR=1;ccache"
  flags+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$launcher")
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" "$@" >/dev/null

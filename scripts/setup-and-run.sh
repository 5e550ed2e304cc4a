#!/usr/bin/env bash
# On a fresh Debian machine: installs the dependencies, builds, and runs the
# program's main job on its embedded defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
build/bin/ostrivane-cli --version

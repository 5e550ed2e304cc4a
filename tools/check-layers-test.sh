#!/usr/bin/env bash
# Shows tools/check-layers.sh at work on a small checkout of its own: it passes the
# checkout as laid out, and refuses each include against the layer order, naming the
# file and line. Each case starts from a fresh copy of the good checkout.
set -euo pipefail
checker="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The good checkout: core <- platform <- engine, with tests, helpers of two layers and a
# whole-program test.
good="$work/good"
put() { mkdir -p "$(dirname "$good/$1")"; printf '%s\n' "${@:2}" >"$good/$1"; }
put src/layers.txt "# layer  built on" "core" "platform  core" "engine    platform"
put src/core/text.h "#pragma once" "#include <string>" "#include <sys/stat.h>"
put src/core/text.cpp '#include "core/text.h"'
put src/platform/file.h "#pragma once" '#include "core/text.h"'
put src/platform/file.cpp '#include "platform/file.h"' '#include "core/text.h"'
put src/engine/scan.cpp '#include "platform/file.h"' '#  include "engine/scan.h"' '#include "core/text.h"'
put tests/support/core/temp_dir.h "#pragma once" "#include <gtest/gtest.h>"
put tests/support/platform/fake_clock.h '#include "platform/file.h"' '#include "support/temp_dir.h"'
put tests/core/text_test.cpp '#include "core/text.h"' '#include "support/temp_dir.h"'
put tests/engine/scan_test.cpp '#include "engine/scan.h"' '#include "support/fake_clock.h"'
put tests/e2e/run_test.cpp '#include "engine/scan.h"' '#include "support/fake_clock.h"'

failed=0
passed=0

if out=$(bash "$checker" "$good" 2>&1); then
  passed=$((passed + 1))
else
  echo "FAILED: the good checkout was refused:"
  echo "$out"
  failed=$((failed + 1))
fi

# refused NAME EXPECTED FILE LINE...: FILE (relative to the checkout) gets LINE... added;
# the checker must exit 1 and print EXPECTED (a file:line and what it says).
refused() {
  local name=$1 expected=$2 file=$3
  shift 3
  local copy="$work/$name"
  cp -a "$good" "$copy"
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$@" >>"$copy/$file"
  local out status=0
  out=$(bash "$checker" "$copy" 2>&1) || status=$?
  if [ "$status" -eq 1 ] && grep -qF -- "$expected" <<<"$out"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name: exit status $status, expected 1 and \"$expected\" in:"
    echo "$out"
    failed=$((failed + 1))
  fi
}

refused upward-from-core 'src/core/text.h:4: "platform/file.h" is of the layer platform, above core' \
  src/core/text.h '#include "platform/file.h"'
refused upward-two-layers 'src/core/text.cpp:2: "engine/scan.h" is of the layer engine' \
  src/core/text.cpp '#include "engine/scan.h"'
refused angle-brackets 'src/platform/file.cpp:3: "engine/scan.h" is of the layer engine, above platform' \
  src/platform/file.cpp '#include <engine/scan.h>'
refused spaced-directive 'src/core/text.cpp:2: "engine/scan.h"' \
  src/core/text.cpp '  #  include   "engine/scan.h"'
refused parent-folder 'src/core/text.cpp:2: "../engine/scan.h": includes are written from src/ or tests/' \
  src/core/text.cpp '#include "../engine/scan.h"'
refused relative-name 'src/engine/scan.cpp:4: "scan.h": includes are written from src/ or tests/' \
  src/engine/scan.cpp '#include "scan.h"'
refused test-of-lower-layer 'tests/core/text_test.cpp:3: "platform/file.h" is of the layer platform, above core' \
  tests/core/text_test.cpp '#include "platform/file.h"'
refused helper-of-higher-layer 'tests/core/text_test.cpp:3: "support/fake_clock.h" is of the layer platform, above core' \
  tests/core/text_test.cpp '#include "support/fake_clock.h"'
refused helper-including-upward 'tests/support/core/temp_dir.h:3: "support/fake_clock.h" is of the layer platform' \
  tests/support/core/temp_dir.h '#include "support/fake_clock.h"'
refused program-includes-helper 'src/engine/scan.cpp:4: "support/temp_dir.h": the program never includes a test helper' \
  src/engine/scan.cpp '#include "support/temp_dir.h"'
refused unknown-helper 'tests/e2e/run_test.cpp:3: "support/nowhere.h": there is no tests/support/<layer>/nowhere.h' \
  tests/e2e/run_test.cpp '#include "support/nowhere.h"'
refused loose-helper 'tests/support/loose.h: a test helper belongs in tests/support/<the lowest layer it needs>/' \
  tests/support/loose.h '#pragma once'
refused undeclared-folder 'src/extra/extra.cpp: src/extra is not a layer of src/layers.txt' \
  src/extra/extra.cpp '#include "core/text.h"'
refused unknown-layer-name 'src/engine/scan.cpp:4: "history/store.h": history is not a layer of src/layers.txt' \
  src/engine/scan.cpp '#include "history/store.h"'
refused layer-on-later-layer 'src/layers.txt:5: cli is built on job, which is not a layer declared before it' \
  src/layers.txt 'cli job'
refused duplicate-helper 'a second helper named temp_dir.h' \
  tests/support/platform/temp_dir.h '#pragma once'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

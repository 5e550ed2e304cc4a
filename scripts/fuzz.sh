#!/usr/bin/env bash
# Builds the fuzzers of the settings document, defaults file and LZH archive readers with clang and
# runs each for the given number of seconds (default 30) with a fixed random seed
# (default 1), starting from a seed corpus that the fuzzers write themselves plus any
# inputs kept in fuzz/corpus/<name>/. The same seed and a fresh start give the same
# sequence of inputs, so a CI result can be run again here:
#
#   scripts/fuzz.sh [SECONDS] [SEED]
#
# Exits non-zero when a fuzzer finds a crash, a leak or an oversized allocation; the
# input that did it is left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
seed=${2:-1}
dir=build-fuzz

scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTRIVANE_FUZZ=ON -DOSTRIVANE_BUILD_TESTS=OFF -DOSTRIVANE_BUILD_BENCH=OFF
cmake --build "$dir" --target document_fuzzer defaults_fuzzer lzh_reader_fuzzer

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$dir/artifacts"
for name in document defaults lzh_reader; do
  # The working corpus starts anew each time: inputs left by an earlier run would change
  # the sequence that the seed gives.
  corpus="$dir/corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  OSTRIVANE_FUZZ_SEEDS="$corpus" "$dir/bin/${name}_fuzzer"
  kept=()
  [ -d "fuzz/corpus/$name" ] && kept=("fuzz/corpus/$name")
  log="$dir/${name}_fuzzer.log"
  echo "== ${name}_fuzzer for ${seconds}s, seed $seed (log: $log)"
  if ! "$dir/bin/${name}_fuzzer" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=64 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/${name}-" "$corpus" "${kept[@]}" >"$log" 2>&1; then
    # The sanitizer's report and the input that caused it.
    grep -v "^#[0-9]" "$log" | tail -n 80
    echo "${name}_fuzzer failed with seed $seed; the input is in $dir/artifacts/" >&2
    exit 1
  fi
  grep -E "^(INFO: +[0-9]+ files found|Done [0-9]+ runs|stat::)" "$log"
done
echo "fuzzing found nothing"

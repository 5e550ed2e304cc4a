#!/usr/bin/env bash
# Builds the job tests with ThreadSanitizer (into build-tsan/) and runs those that drive a
# job on a worker thread while other threads read its progress and ask it to stop (the
# tests whose names begin with WorkerThread). Any data race or lock-order fault that
# ThreadSanitizer reports fails the test that ran into it, and so this script.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
scripts/configure.sh "$dir" -DOSTRIVANE_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DOSTRIVANE_BUILD_BENCH=OFF
cmake --build "$dir" --parallel "$(nproc)" --target job_tests

# halt_on_error: the first report ends the test process with a failure.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:history_size=4}
# Once the worker-thread tests are written, finding none of them is a failure too: a
# renamed test must not leave this job checking nothing.
no_tests=error
if ! grep -qsE '^TEST(_F|_P)?\(WorkerThread' tests/job/*.cpp; then
  echo "no WorkerThread tests in tests/job yet"
  no_tests=ignore
fi
ctest --test-dir "$dir" --output-on-failure --no-tests="$no_tests" -R '^WorkerThread' "$@"

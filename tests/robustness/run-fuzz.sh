#!/usr/bin/env bash
# Builds the dispatch fuzzer (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the client
# instrumented for coverage) in build-fuzz/ and runs it from the checked-in seed corpus with
# leak detection on. Fails on any crash, sanitizer report, leak or out-of-memory.
#   bash tests/robustness/run-fuzz.sh [--workers N] [--seconds S] [--corpus DIR]
# Defaults: 4 workers (at most one per processor), 180 s in all. The corpus grows in DIR
# (default: a fresh temporary folder seeded from tests/robustness/corpus); crashing inputs
# are written to build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
workers=4
seconds=180
corpus=""
while [ $# -gt 0 ]; do
  case "$1" in
    --workers) workers=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    *) echo "run-fuzz.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
cores=$(nproc)
if [ "$workers" -gt "$cores" ]; then workers=$cores; fi

if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOONPINE_SANITIZE=ON -DMOONPINE_BENCH=OFF \
        -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link > build-fuzz.configure.log 2>&1 \
    || { cat build-fuzz.configure.log; exit 1; }
fi
cmake --build build-fuzz -j "$cores" --target robustness_fuzz_dispatch moonpine_assets

if [ -z "$corpus" ]; then corpus=$(mktemp -d /tmp/moonpine-fuzz-corpus-XXXXXX); fi
mkdir -p "$corpus" build-fuzz/fuzz-artifacts
# Fork mode: `workers` processes share the corpus for `seconds` in all. A crash, a leak or
# memory beyond 2 GiB stops the run with a failure; a slow input (over 60 s, a loaded
# machine) does not.
set +e
MOONPINE_ASSETS=build-fuzz/assets:assets \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-fuzz/bin/robustness_fuzz_dispatch "$corpus" tests/robustness/corpus \
    -fork="$workers" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
    -ignore_crashes=0 -ignore_ooms=0 -ignore_timeouts=1 \
    -artifact_prefix=build-fuzz/fuzz-artifacts/ -print_final_stats=1 > build-fuzz/fuzz.log 2>&1
status=$?
set -e
# The progress lines (executions, coverage "cov", features "ft", corpus size).
grep -E '^#[0-9]+' build-fuzz/fuzz.log | tail -n 5 || true
if [ "$status" -ne 0 ]; then
  grep -E -A40 'ERROR|runtime error|crash-|leak-|oom-' build-fuzz/fuzz.log | head -n 120 || true
  echo "run-fuzz.sh: the fuzzer failed (status $status); see build-fuzz/fuzz.log and build-fuzz/fuzz-artifacts/" >&2
  exit 1
fi
echo "run-fuzz.sh: no crash in $seconds s on $workers workers (corpus $corpus)"

#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and runs each for
# a bounded time over its seed corpus (tools/fuzz/seeds.py). Any crash, leak,
# timeout or sanitizer report fails the run; the input that caused it is kept
# in build-fuzz/artifacts/<harness>/.
#
# Usage: tools/fuzz/run.sh [SECONDS_PER_HARNESS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds="${1:-20}"
shift || true
build_dir="${POMELINE_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOMELINE_FUZZ=ON -DPOMELINE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target fuzzers
rm -rf "$build_dir/corpus" && python3 tools/fuzz/seeds.py "$root" "$build_dir/corpus"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || mapfile -t harnesses < <(cd "$build_dir/fuzz" && ls -- *_fuzzer)
failed=()
for harness in "${harnesses[@]}"; do
    artifacts="$build_dir/artifacts/$harness"
    mkdir -p "$artifacts" "$build_dir/corpus/$harness"
    log="$build_dir/artifacts/$harness.log"
    if "$build_dir/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$build_dir/corpus/$harness" >"$log" 2>&1; then
        stats=$(grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -n 1)
        echo "fuzz: $harness passed ($stats)"
    else
        echo "fuzz: $harness FAILED; log $log, input in $artifacts/"
        grep -E 'ERROR|runtime error|SUMMARY' "$log" | head -n 5
        failed+=("$harness")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: ${#failed[@]} harness(es) failed: ${failed[*]}"; exit 1; }

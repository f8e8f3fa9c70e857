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
# -O1 with line tables only, as the sanitizer build: reports still name file and line, and it builds in
# half the time.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOMELINE_FUZZ=ON \
    -DPOMELINE_WARNINGS_AS_ERRORS=ON -DPOMELINE_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target fuzzers
rm -rf "$build_dir/corpus" && python3 tools/fuzz/seeds.py "$root" "$build_dir/corpus"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || mapfile -t harnesses < <(cd "$build_dir/fuzz" && ls -- *_fuzzer)

# One harness: its verdict line on standard output, exit status 1 when it failed.
fuzz_one() {
    local harness="$1" artifacts="$build_dir/artifacts/$1" log="$build_dir/artifacts/$1.log"
    mkdir -p "$artifacts" "$build_dir/corpus/$harness"
    if "$build_dir/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$build_dir/corpus/$harness" >"$log" 2>&1; then
        echo "fuzz: $harness passed ($(grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -n 1))"
    else
        echo "fuzz: $harness FAILED; log $log, input in $artifacts/"
        grep -E 'ERROR|runtime error|SUMMARY' "$log" | head -n 5
        return 1
    fi
}
export -f fuzz_one
export build_dir seconds
# As many harnesses at once as the machine has cores: each fuzzes for its full time on one of them.
if ! printf '%s\n' "${harnesses[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {}; then
    echo "fuzz: some harnesses failed (lines above)"
    exit 1
fi

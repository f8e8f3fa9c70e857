#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitized/ (or $POMELINE_SANITIZED_BUILD_DIR) and runs the whole test
# suite there; any report fails the run. Expects scripts/setup.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir="${POMELINE_SANITIZED_BUILD_DIR:-build-sanitized}"
# Warnings stay warnings here: GCC's flow analysis misfires on instrumented
# standard headers (std::regex, std::function: -Wmaybe-uninitialized), and the
# normal build already holds our code to no warnings.
# -O1 with line tables only: the usual level for the sanitizers, stacks still name file and line, and the
# tree builds in half the time of -O2 -g (on a 2-core machine that is most of the run). Only what the
# suite runs is built: no benchmarks, whose figures mean nothing under the sanitizers.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOMELINE_SANITIZE=address,undefined \
    -DPOMELINE_WARNINGS_AS_ERRORS=OFF -DPOMELINE_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
export SDL_AUDIODRIVER=dummy
# The JVM of the JNI tests handles its own SIGSEGV (null checks, safepoints).
# Full stacks on allocation, so a leak inside a suppressed library is matched
# whichever of its callers allocated (Mesa's GL allocates from code it generated);
# test programs that need none of it turn fast unwinding back on (pomeline_test's
# SANITIZED_ASAN_OPTIONS).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:handle_segv=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"
run_ctest=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 900)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1400x24" "${run_ctest[@]}"
fi
exec "${run_ctest[@]}"

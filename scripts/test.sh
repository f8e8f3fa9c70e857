#!/usr/bin/env bash
# Sets everything up from a fresh machine and runs the whole test suite:
# the normal build's tests, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitized.sh), and a short run of
# every fuzz harness over its seed corpus (tools/fuzz/run.sh; the normal suite
# already replays each harness's seeds and kept regression inputs).
# Window tests need a display: with none, the suite runs under a virtual
# X server. Sound goes to SDL's dummy driver.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export SDL_AUDIODRIVER=dummy
build_dir="${POMELINE_BUILD_DIR:-build}"
run_ctest=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600)
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1400x24" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi
scripts/test-sanitized.sh
tools/fuzz/run.sh "${POMELINE_FUZZ_SECONDS:-10}"

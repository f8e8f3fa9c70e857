#!/usr/bin/env bash
# Sets everything up from a fresh machine and runs the whole test suite:
# the normal build's tests, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitized.sh).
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

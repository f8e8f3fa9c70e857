#!/usr/bin/env bash
# Sets everything up from a fresh machine and runs the whole test suite.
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
    exec xvfb-run -a -s "-screen 0 1280x1400x24" "${run_ctest[@]}"
fi
exec "${run_ctest[@]}"

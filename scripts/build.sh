#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $POMELINE_BUILD_DIR),
# with warnings as errors (a plain cmake build only reports them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${POMELINE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${POMELINE_BUILD_TYPE:-RelWithDebInfo}" \
    -DPOMELINE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" "$@"

#!/usr/bin/env bash
# Sets everything up from a fresh machine, builds and runs the game.
# Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${POMELINE_BUILD_DIR:-build}"
if [ $# -eq 0 ]; then
    echo "run: the game's first scene is not built yet, so this opens the newest runnable piece:"
    echo "run: the desktop window previewing the sample layout (scripts/run.sh --game runs the application shell)"
fi
exec "$build_dir/desktop/pomeline" "$@"

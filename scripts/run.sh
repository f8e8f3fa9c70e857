#!/usr/bin/env bash
# Sets everything up from a fresh machine, builds and runs the game.
# Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${POMELINE_BUILD_DIR:-build}"
if [ -x "$build_dir/desktop/pomeline" ]; then
    exec "$build_dir/desktop/pomeline" "$@"
fi
echo "run: the game's window is not built yet; showing the newest runnable piece, the game state tool"
exec "$build_dir/tools/pomeline-state" --content content "$@"

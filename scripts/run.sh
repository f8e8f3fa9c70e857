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
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # A machine without a desktop still plays: ten seconds in a virtual
    # display, with the last frame kept as a picture.
    screenshot="$build_dir/run-screenshot.png"
    echo "run: no display found; playing 10 s in a virtual display, last frame saved to $screenshot"
    exec xvfb-run -a -s "-screen 0 1280x1400x24" "$build_dir/desktop/pomeline" --frames 600 --screenshot "$screenshot" "$@"
fi
exec "$build_dir/desktop/pomeline" "$@"

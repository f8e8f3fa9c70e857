#!/usr/bin/env bash
# Sets everything up from a fresh machine, builds and plays the game from its
# first scene against the development server.
#
# The server (build/tools/pomeline-devserver) is started in the background on
# 127.0.0.1 on a free port, with its accounts beside the game's own data
# ($XDG_DATA_HOME/pomeline-devserver, else ~/.local/share/pomeline-devserver,
# so a new build folder still knows the account the game stored), and
# stopped when the game ends; a server that an earlier run started and that
# still answers (and runs with the same --clock-offset) is used as it is; the
# game's --clock-offset moves the server's clock too, so login days follow the
# game's. POMELINE_SERVER_URL=URL plays against
# another server instead (https outside loopback) and starts none.
# Arguments go to the program (`scripts/run.sh --gallery` previews the sample gallery).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${POMELINE_BUILD_DIR:-build}"
server_dir="$build_dir/devserver"
server_data="${XDG_DATA_HOME:-$HOME/.local/share}/pomeline-devserver"
server_pid=""
clock_offset=0
previous=""
for argument in "$@"; do
    if [ "$previous" = "--clock-offset" ]; then clock_offset="$argument"; fi
    previous="$argument"
done

stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        rm -f "$server_dir/url"
    fi
}

# A development server answers a login with a JSON status.
answers() {
    curl -s -m 2 -X POST --data "uuid=" "$1/api/login/" 2>/dev/null | grep -q '"status"'
}

start_server() {
    mkdir -p "$server_dir"
    "$build_dir/tools/pomeline-devserver" --port 0 --data "$server_data" --clock-offset "$clock_offset" \
        >"$server_dir/log" 2>&1 &
    server_pid=$!
    trap stop_server EXIT
    trap 'exit 130' INT TERM
    for _ in $(seq 100); do
        server_url="$(sed -n 's/^listening on //p' "$server_dir/log")"
        [ -n "$server_url" ] && break
        if ! kill -0 "$server_pid" 2>/dev/null; then
            echo "run: the development server did not start:" >&2
            cat "$server_dir/log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ -z "$server_url" ]; then
        echo "run: the development server gave no address within 10 s (log: $server_dir/log)" >&2
        exit 1
    fi
    echo "$server_url" >"$server_dir/url"
    echo "$clock_offset" >"$server_dir/clock-offset"
    echo "run: development server on $server_url (accounts in $server_data, log in $server_dir/log)"
}

if [ -n "${POMELINE_SERVER_URL:-}" ]; then
    server_url="$POMELINE_SERVER_URL"
elif [ -f "$server_dir/url" ] && [ "$(cat "$server_dir/clock-offset" 2>/dev/null)" = "$clock_offset" ] &&
    answers "$(cat "$server_dir/url")"; then
    server_url="$(cat "$server_dir/url")"
    echo "run: using the development server already running on $server_url"
else
    start_server
fi

set -- "$@" --server-url "$server_url"
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # A machine without a desktop still plays: ten seconds in a virtual
    # display, with the last frame kept as a picture.
    screenshot="$build_dir/run-screenshot.png"
    echo "run: no display found; playing 10 s in a virtual display, last frame saved to $screenshot"
    xvfb-run -a -s "-screen 0 1280x1400x24" "$build_dir/desktop/pomeline" --frames 600 --screenshot "$screenshot" "$@" ||
        status=$?
else
    "$build_dir/desktop/pomeline" "$@" || status=$?
fi
exit "$status"

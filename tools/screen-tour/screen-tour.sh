#!/usr/bin/env bash
# Renders the game's screens to PNGs in both languages, from a state the
# autoplay bot played (download, opening, tutorial, two personalities):
# OUT/<lang>/<screen>.png for the download scene, the room, a story chapter,
# a conversation, the album and the settings.
#
#   tools/screen-tour/screen-tour.sh [BUILD_DIR] [OUT_DIR]
#
# Starts the development server on a free loopback port for the downloads
# and the login, and stops it at the end.
set -euo pipefail
build="${1:-build}"
out="${2:-screen-tour}"
pomeline="$build/desktop/pomeline"
work="$(mktemp -d)"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

"$build/tools/pomeline-devserver" --port 0 --data "$work/server" >"$work/server.out" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/server.out" 2>/dev/null && break
    sleep 0.05
done
url="$(sed -n 's/^listening on //p' "$work/server.out")"
if [ -z "$url" ]; then
    echo "screen-tour: the development server did not start" >&2
    exit 1
fi

# The played state every screen but the download scene is shown in, played in
# that language (the room's bubbles keep the words they were made with).
play() {
    local lang="$1"
    "$pomeline" --headless --lang "$lang" --autoplay first --autoplay-flows 2 --data-dir "$work/played-$lang" \
        --server-url "$url" >"$work/autoplay-$lang.out" 2>/dev/null || {
        echo "screen-tour: autoplay failed ($lang):" >&2
        grep 'FAILED' "$work/autoplay-$lang.out" >&2 || true
        exit 1
    }
}

# Each screen from its own copy of the state, so one screen's changes never show in the next.
shoot() {
    local lang="$1" name="$2"
    shift 2
    local data="$work/$lang-$name"
    rm -rf "$data"
    if [ "$name" != download ]; then cp -r "$work/played-$lang" "$data"; fi
    "$pomeline" --headless --lang "$lang" --data-dir "$data" --server-url "$url" --frames 240 \
        --screenshot "$out/$lang/$name.png" "$@" >/dev/null 2>&1 || {
        echo "screen-tour: $lang/$name could not be rendered" >&2
        exit 1
    }
    echo "$out/$lang/$name.png"
}

for lang in ja en; do
    play "$lang"
    mkdir -p "$out/$lang"
    shoot "$lang" download --game
    for screen in room story talk album settings; do
        shoot "$lang" "$screen" --scene "$screen"
    done
done

#!/usr/bin/env bash
# Renders every screen and popup of the game to PNGs in both languages, once
# without ads and once with the simulated networks' default fill:
# OUT/<lang>/<shot>.png and OUT/ads/<lang>/<shot>.png for each shot
# `pomeline --tour list` names (the
# download scene, the name entry and the tutorial of a new game; the room,
# its fever and popups, each script scene with a choice on show, the album's
# tabs and popups, the settings and their name box in a game autoplay played
# through two personalities, and the game's dialogs: a name refused and one
# saved, a failed download with its retry, a share's answer). Then it checks that every picture exists and is
# not blank, that every text fits its box and that no control or text lies
# under an ad view (each shot's "layout-audit:" lines, printed with the shot
# and the node's path), and with --sheet FILE also lays them out as two
# small contact sheets, FILE without ads and FILE-ads.png with them.
#
#   tools/screen-tour/screen-tour.sh [--sheet FILE] [BUILD_DIR] [OUT_DIR]
#
# Starts the development server on a free loopback port for the downloads
# and the login, and stops it at the end. Played shots show the longest
# name the name entry takes.
set -euo pipefail
sheet=""
if [ "${1:-}" = "--sheet" ]; then
    sheet="$2"
    shift 2
fi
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
languages="ja en"
# At most this many shots render at once.
parallel="${SCREEN_TOUR_JOBS:-4}"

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

# The played state most shots are shown in, played in that language (the
# room's bubbles keep the words they were made with).
play() {
    local lang="$1"
    "$pomeline" --headless --lang "$lang" --autoplay first --autoplay-flows 2 --data-dir "$work/played-$lang" \
        --server-url "$url" >"$work/autoplay-$lang.out" 2>/dev/null || {
        echo "screen-tour: autoplay failed ($lang):" >&2
        grep 'FAILED' "$work/autoplay-$lang.out" >&2 || true
        exit 1
    }
}

# One shot from its own copy of the state, so one shot's changes never show in the next.
# FILL is "none" (OUT/<lang>) or "default" (OUT/ads/<lang>).
shoot() {
    local fill="$1" lang="$2" name="$3" state="$4"
    local data="$work/$fill-$lang-$name" dir="$out/$lang" fill_flag=(--ad-fill none)
    if [ "$fill" = default ]; then dir="$out/ads/$lang" fill_flag=(); fi
    rm -rf "$data"
    if [ "$state" = played ]; then cp -r "$work/played-$lang" "$data"; fi
    "$pomeline" --headless --lang "$lang" --data-dir "$data" --server-url "$url" "${fill_flag[@]}" \
        --tour "$name" --screenshot "$dir/$name.png" >"$work/$fill-$lang-$name.log" 2>&1 || true
    if grep -q '^layout-audit: ' "$work/$fill-$lang-$name.log"; then
        sed -n "s|^layout-audit: |screen-tour: $fill/$lang/|p" "$work/$fill-$lang-$name.log" >&2
        return 1
    fi
    if grep -q 'pomeline: --tour' "$work/$fill-$lang-$name.log" || [ ! -s "$dir/$name.png" ]; then
        echo "screen-tour: $fill/$lang/$name could not be rendered:" >&2
        grep -i 'tour\|error' "$work/$fill-$lang-$name.log" | tail -3 >&2
        return 1
    fi
}
export -f shoot
export pomeline work url out

shots="$("$pomeline" --tour list)"
fills="none default"
for lang in $languages; do
    play "$lang"
    mkdir -p "$out/$lang" "$out/ads/$lang"
done
audit=0
for fill in $fills; do
    for lang in $languages; do
        while read -r name state; do echo "$fill $lang $name $state"; done <<<"$shots"
    done
done | xargs -P "$parallel" -L 1 bash -c 'shoot "$0" "$1" "$2" "$3"' || audit=1

# Every expected picture is there and shows something (a blank frame has no spread of colours).
missing=0
for dir in $languages $(for lang in $languages; do echo "ads/$lang"; done); do
    while read -r name _; do
        picture="$out/$dir/$name.png"
        if [ ! -s "$picture" ]; then
            echo "screen-tour: $picture is missing" >&2
            missing=1
            continue
        fi
        spread="$(identify -format '%[fx:standard_deviation]' "$picture")"
        if awk "BEGIN { exit !($spread < 0.02) }"; then
            echo "screen-tour: $picture is blank (colour spread $spread)" >&2
            missing=1
            continue
        fi
        echo "$picture"
    done <<<"$shots"
done

# Each shot in Japanese above English, small enough for a README.
contact_sheet() {
    local from="$1" to="$2" pictures=() count
    while read -r name _; do pictures+=("$from/ja/$name.png"); done <<<"$shots"
    while read -r name _; do pictures+=("$from/en/$name.png"); done <<<"$shots"
    count="$(wc -l <<<"$shots")"
    # Each picture is labelled with its shot's name (the file name without .png).
    montage -label '%t' -font DejaVu-Sans -pointsize 11 "${pictures[@]}" -tile "$((count / 2 + count % 2))x4" \
        -geometry 150x267+3+3 -background '#f4eee8' "$work/sheet.png"
    pngquant --force --quality 60-85 --output "$to" "$work/sheet.png"
    echo "screen-tour: contact sheet $to ($(stat -c %s "$to") bytes)"
}
if [ -n "$sheet" ] && [ "$missing" = 0 ]; then
    contact_sheet "$out" "$sheet"
    contact_sheet "$out/ads" "${sheet%.png}-ads.png"
fi
[ "$missing" = 0 ] || exit 1
[ "$audit" = 0 ] || { echo "screen-tour: the layout audit found the problems above" >&2; exit 1; }

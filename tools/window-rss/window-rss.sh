#!/usr/bin/env bash
# Records the resident memory of the game in a real window over time.
#
#   tools/window-rss/window-rss.sh [--seconds N] [--every S] [--build DIR] [--csv FILE] [-- GAME ARGS...]
#
# Starts a development server on a free loopback port with its own accounts,
# finishes the tutorial in a fresh data folder (pomeline-state), enters the
# room once headless (today's login and its bonus), and plays
# `pomeline --scene room` (automatic renderer unless GAME ARGS say otherwise)
# in a virtual display (xvfb-run, 1280 x 1400) for N seconds (default 600).
# Every S seconds (default 1) it writes "seconds,rss_kb,hwm_kb" of the game's
# process to the CSV (default build/window-rss.csv); at the end it prints the
# resident memory at 12 s, at 1 min, at the end and the most, and the growth
# over the second half of the run. Everything it started is stopped on exit.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=600
every=1
build_dir="${POMELINE_BUILD_DIR:-build}"
csv=""
game_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --every) every="$2"; shift 2 ;;
    --build) build_dir="$2"; shift 2 ;;
    --csv) csv="$2"; shift 2 ;;
    --) shift; game_args=("$@"); break ;;
    *) echo "window-rss: unknown argument $1" >&2; exit 2 ;;
    esac
done
csv="${csv:-$build_dir/window-rss.csv}"

work="$(mktemp -d)"
server_pid=""
runner_pid=""
game_pid=""
now_us() { echo $((${EPOCHREALTIME/./})); }
stop_all() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$runner_pid" ]; then wait "$runner_pid" 2>/dev/null || true; fi
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

"$build_dir/tools/pomeline-devserver" --port 0 --data "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
server_url=""
for _ in $(seq 100); do
    server_url="$(sed -n 's/^listening on //p' "$work/server.log")"
    [ -n "$server_url" ] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$server_url" ] || { echo "window-rss: the development server gave no address" >&2; exit 1; }

mkdir -p "$work/data"
"$build_dir/tools/pomeline-state" --content content --data-dir "$work/data" --finish-tutorial >/dev/null
# Today's first entry into the room, headless: the window then shows the room itself, not the login bonus.
"$build_dir/desktop/pomeline" --headless --frames 120 --data-dir "$work/data" --server-url "$server_url" \
    --scene room >"$work/first-login.log" 2>&1

# The shell xvfb-run starts writes its own id, then becomes the game.
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" xvfb-run -a -s "-screen 0 1280x1400x24" \
    sh -c 'echo $$ >"$0"; exec "$@"' "$work/game.pid" \
    "$build_dir/desktop/pomeline" --data-dir "$work/data" --server-url "$server_url" --scene room \
    "${game_args[@]}" >"$work/game.log" 2>&1 &
runner_pid=$!
for _ in $(seq 100); do
    [ -s "$work/game.pid" ] && break
    sleep 0.1
done
game_pid="$(cat "$work/game.pid")"
started_us=$(now_us)

echo "seconds,rss_kb,hwm_kb" >"$csv"
status_field() { sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$game_pid/status" 2>/dev/null; }
sample() {
    local rss hwm
    rss="$(status_field VmRSS)"
    hwm="$(status_field VmHWM)"
    [ -n "$rss" ] || return 1
    local elapsed_ms=$((($(now_us) - started_us) / 1000))
    printf '%d.%d,%s,%s\n' $((elapsed_ms / 1000)) $((elapsed_ms % 1000 / 100)) "$rss" "$hwm" >>"$csv"
}
for ((next = 0; next <= seconds; next += every)); do
    while (($(now_us) - started_us < next * 1000000)); do sleep 0.1; done
    sample || { echo "window-rss: the game ended early:" >&2; cat "$work/game.log" >&2; exit 1; }
done

awk -F, -v seconds="$seconds" '
    NR == 1 { next }
    { t[n] = $1; r[n] = $2; n++; if ($2 > most) most = $2 }
    END {
        at12 = r[0]; atMinute = r[0]; half = r[0]
        for (i = 0; i < n; i++) {
            if (t[i] <= 12.5) at12 = r[i]
            if (t[i] <= 60.5) atMinute = r[i]
            if (t[i] <= seconds / 2 + 0.5) half = r[i]
        }
        printf "window-rss: %d samples over %.0f s\n", n, t[n - 1]
        printf "  at 12 s %.1f MB, at 1 min %.1f MB, at the end %.1f MB, most %.1f MB\n",
            at12 / 1024, atMinute / 1024, r[n - 1] / 1024, most / 1024
        printf "  second half: %+.1f MB\n", (r[n - 1] - half) / 1024
    }' "$csv"
echo "window-rss: samples in $csv"

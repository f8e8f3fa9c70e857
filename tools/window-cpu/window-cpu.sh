#!/bin/sh
# CPU a real game window costs, under Xvfb: starts pomeline on one screen
# (a --scene name: room, room-fever, settings, ...) with a data folder of its own,
# lets it settle, then reads the game's and the X server's CPU time from
# /proc/PID/stat over a measured stretch. Prints the screen, the percent of
# one core used by the game and by Xvfb and the load average, then the game's
# own account of its frames (drawing and showing each, the pixels shown).
#
# usage: tools/window-cpu/window-cpu.sh POMELINE SCREEN [SECONDS] [SETTLE] [RENDERER] [DISPLAY_SIZE] [DATA]
#   SECONDS  measured stretch (20), SETTLE  seconds before it (4), RENDERER  --renderer value (auto),
#   DISPLAY_SIZE  Xvfb's screen (1280x1440: the window fits at one pixel per canvas pixel; 1280x1400 scales it),
#   DATA  new (a new player: the room under the tutorial's first step) or played (the tutorial finished and
#         today's login taken, as the room benchmarks have it)
set -eu
if [ $# -lt 2 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
binary=$1
screen=$2
seconds=${3:-20}
settle=${4:-4}
renderer=${5:-auto}
display=${6:-1280x1440}
state=${7:-new}
data=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$data" "$log"' EXIT
if [ "$state" = played ]; then
    tools=$(dirname "$binary")/../tools
    "$tools/pomeline-state" --content "$(dirname "$0")/../../content" --data-dir "$data" --finish-tutorial >/dev/null
    # Today's first entry into the room, headless: the window then opens on the room itself, not the login bonus.
    SDL_AUDIODRIVER=dummy "$binary" --headless --frames 120 --data-dir "$data" --scene room >/dev/null 2>&1
elif [ "$state" != new ]; then
    echo "window-cpu: DATA is new or played, not $state" >&2
    exit 2
fi

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${display}x24" sh -c '
    binary=$1 screen=$2 seconds=$3 settle=$4 renderer=$5 data=$6 log=$7 state=$8
    "$binary" --scene "$screen" --renderer "$renderer" --data-dir "$data" >"$log" 2>&1 &
    game=$!
    # The X server of this display: its command line names the display.
    server=""
    for cmdline in /proc/[0-9]*/cmdline; do
        pid=${cmdline#/proc/}
        pid=${pid%/cmdline}
        if { tr "\0" " " <"$cmdline"; } 2>/dev/null | grep -q "^Xvfb $DISPLAY "; then server=$pid; fi
    done
    ticks() { [ -n "$1" ] && awk "{print \$14 + \$15}" "/proc/$1/stat" 2>/dev/null || echo 0; }
    sleep "$settle"
    gameBefore=$(ticks "$game")
    serverBefore=$(ticks "$server")
    sleep "$seconds"
    gameAfter=$(ticks "$game")
    serverAfter=$(ticks "$server")
    kill "$game"
    wait "$game" 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v s="$screen ($state data)" -v g=$((gameAfter - gameBefore)) -v x=$((serverAfter - serverBefore)) -v hz="$hz" \
        -v t="$seconds" -v load="$(cut -d" " -f1-3 /proc/loadavg)" \
        "BEGIN { printf \"%s: game %.1f %% of a core, Xvfb %.1f %%, load %s\", s, 100 * g / hz / t, 100 * x / hz / t, load }"
    echo
    grep "per frame drawn" "$log" || true
' window-cpu "$binary" "$screen" "$seconds" "$settle" "$renderer" "$data" "$log" "$state"

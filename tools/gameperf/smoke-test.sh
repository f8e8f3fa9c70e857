#!/bin/sh
# A short gameperf run: it must pass every stage, exit 0 and print its table.
# No figure is checked: timings depend on the machine.
set -u
tool="$1"
shift
output=$("$tool" "$@" 2>/dev/null)
status=$?
printf '%s\n' "$output" | grep -v '^autoplay: \|^notification'
if [ "$status" -ne 0 ]; then
    echo "gameperf exited with $status"
    exit 1
fi
for expected in '^screen  *stepped  *timed  *fps' '^StoryScene  *[0-9]' '^lap 1 (partial)  *[0-9.]* s; memory peak' '^start-up: [0-9]' \
    '^wall time: .* for pomeline --headless'; do
    if ! printf '%s\n' "$output" | grep -q "$expected"; then
        echo "missing from the report: $expected"
        exit 1
    fi
done

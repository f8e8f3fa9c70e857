#!/usr/bin/env bash
# A first install of a large package from a real web server (Python's http.server on
# 127.0.0.1) against the yardstick: `curl -o` of the same files one after another, then
# `sync`. Both write into the same temporary folder; each run starts with the disk flushed.
# Then the limit both meet: the disk's own write rate (1 GiB written and fsync'ed by dd).
# Usage: bench/network/first-install.sh [BUILD_FOLDER] [RUNS] [FILES] [MIB_PER_FILE]
# (defaults: build, 3 runs, 8 files of 128 MiB = 1 GiB; PACKAGE_UPDATER=PATH times another
# build's updater, to compare two trees). Prints one line per run and the
# min / median of the ratio (curl + sync time over the package's time; 1 is as fast).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-3}
files=${3:-8}
mib=${4:-128}
updater="${PACKAGE_UPDATER:-$build/tests/network/package-update-process}"
devserver="$build/tools/pomeline-devserver"
for tool in "$updater" "$devserver"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pomeline-first-install-XXXXXX")
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www/package/data" "$work/app/manifests"
for ((i = 0; i < files; ++i)); do
    head -c "$((mib << 20))" /dev/urandom >"$work/www/package/data/big$i.bin"
done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$devserver" --write-manifests 2.0.0 --port "$port" --package "$work/www/package" >/dev/null
url="http://127.0.0.1:$port/package/"
printf '{"version": "1.0.0", "packageUrl": "%s", "remoteManifestUrl": "%spackage.manifest", "remoteVersionUrl": "%sversion.manifest"}' \
    "$url" "$url" "$url" >"$work/app/manifests/package.manifest"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server_pid=$!
until curl -sf -o /dev/null "${url}version.manifest"; do sleep 0.1; done

seconds() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc -l; }
ratios=()
for ((run = 1; run <= runs; ++run)); do
    rm -rf "$work/storage" "$work/storage.parts" "$work/storage.staging" "$work/curl"
    sync
    start=$(seconds)
    "$updater" "$work/app" "$work/storage"
    package=$(elapsed "$start" "$(seconds)")

    mkdir -p "$work/curl"
    sync
    start=$(seconds)
    for ((i = 0; i < files; ++i)); do
        curl -sf -o "$work/curl/big$i.bin" "${url}data/big$i.bin"
    done
    sync
    curl_sync=$(elapsed "$start" "$(seconds)")
    ratio=$(echo "$curl_sync / $package" | bc -l)
    ratios+=("$ratio")
    printf 'run %d: package %.2f s, curl + sync %.2f s, ratio %.2f (load %s)\n' "$run" "$package" "$curl_sync" \
        "$ratio" "$(cut -d' ' -f1 /proc/loadavg)"
done
rm -rf "$work/curl"
sync
start=$(seconds)
dd if=/dev/zero of="$work/probe.bin" bs=1M count="$((files * mib))" conv=fsync status=none
disk=$(elapsed "$start" "$(seconds)")
printf 'disk: %d MiB written and fsync'"'"'ed in %.2f s (%.0f MiB/s)\n' "$((files * mib))" "$disk" \
    "$(echo "$files * $mib / $disk" | bc -l)"
sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
printf 'ratio min %.2f, median %.2f\n' "$(head -1 <<<"$sorted")" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")"

#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian's packages.
# Idempotent: packages already present are left alone and the package
# index is refreshed at most once per run.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config git
    picojson-dev rapidjson-dev libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
    libcurl4-openssl-dev libssl-dev libzip-dev zlib1g-dev
    default-jdk-headless
    fonts-noto-cjk fonts-ipafont-gothic
    python3 librsvg2-bin optipng pngquant sox libsox-fmt-mp3 espeak-ng lame imagemagick
    xvfb xauth curl
    valgrind
    clang-14 libclang-rt-14-dev python3
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
else
    sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need,
# when they are missing. Does nothing slow when everything is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfftw3-dev
    libgtest-dev
    lv2-dev lilv-utils sordi python3
    xvfb xauth openbox xdotool
    jackd2 jalv sndfile-tools
    clang libclang-rt-14-dev
    librsvg2-bin lintian desktop-file-utils appstream fakeroot
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"

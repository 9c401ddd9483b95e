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

source "$(dirname "$0")/lib/packages.sh"
ensure_packages setup "${packages[@]}"

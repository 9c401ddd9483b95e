#!/usr/bin/env bash
# Configures and builds into build/ (Release). Extra arguments are build targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTREL_BUILD_DIR:-$root/build}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"}

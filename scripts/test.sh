#!/usr/bin/env bash
# Sets up, builds and runs every test. Editor and plug-in tests get a virtual
# display (Xvfb) when there is no real one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTREL_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

cd "$build"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a ctest --output-on-failure
else
    ctest --output-on-failure
fi

#!/usr/bin/env bash
# Sets up, runs the sanitizer builds and fuzzers, then builds and runs every
# test. Editor and plug-in tests get a virtual display (Xvfb) when there is no
# real one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTREL_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

# The sanitizer builds (address + undefined with the fuzzers, and thread) run
# first; VANTREL_SKIP_SANITIZERS=1 leaves them out for a quick local run.
if [ "${VANTREL_SKIP_SANITIZERS:-0}" != "1" ]; then
    "$root/scripts/sanitizers.sh" 30
fi

"$root/scripts/build.sh"

cd "$build"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a ctest --output-on-failure
else
    ctest --output-on-failure
fi

# The Debian package from this build and its checks: lintian, the desktop
# entry and metainfo validators, and install and removal (as root).
"$root/scripts/package.sh" "$build"
"$root/tests/package/check_package.sh" "$root"/out/package/vantrel_*_amd64.deb

#!/usr/bin/env bash
# Sets up, runs the sanitizer builds and fuzzers, then builds and runs every
# test, packages, and cross-builds for Windows and checks that under Wine.
# Editor and plug-in tests get a virtual display (Xvfb) when there is no real
# one. Each stage says how long it took.
#
# VANTREL_SKIP_SANITIZERS=1 leaves out the sanitizer builds and
# VANTREL_SKIP_WINDOWS=1 the Windows stage, for a quick local run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTREL_BUILD_DIR:-$root/build}"
started=$SECONDS

stage() {
    local name="$1" begun=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $(( SECONDS - begun )) s (all so far: $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s)"
}

run_tests() {
    cd "$build"
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a ctest --output-on-failure
    else
        ctest --output-on-failure
    fi
}

# The Debian package from this build and its checks: lintian, the desktop
# entry and metainfo validators, and install and removal (as root).
package_and_check() {
    "$root/scripts/package.sh" "$build"
    "$root/tests/package/check_package.sh" "$root"/out/package/vantrel_*_amd64.deb
}

stage setup "$root/scripts/setup.sh"

# The sanitizer builds (address + undefined with the fuzzers, and thread).
if [ "${VANTREL_SKIP_SANITIZERS:-0}" != "1" ]; then
    stage sanitizers "$root/scripts/sanitizers.sh" 30
fi

stage "release build" "$root/scripts/build.sh"
stage "release tests" run_tests
stage package package_and_check

# The VST3, the renderer and the app for Windows, checked under Wine against
# this build's Linux renderer.
if [ "${VANTREL_SKIP_WINDOWS:-0}" != "1" ]; then
    stage windows "$root/scripts/windows.sh" --check
fi

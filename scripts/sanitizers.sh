#!/usr/bin/env bash
# Builds the library, tools and tests twice more and runs them:
#   build-asan  clang, address and undefined-behaviour sanitizers: the whole
#               test suite, then each fuzzer for a bounded time
#   build-tsan  thread sanitizer: the tests where threads share the processor
# The plug-in targets are left out of both builds.
# usage: scripts/sanitizers.sh [FUZZ_SECONDS]   (default 30 per fuzzer)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzz_seconds="${1:-30}"
jobs="$(nproc)"

configure() {
    local dir="$1"
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DVANTREL_BUILD_PLUGIN=OFF "$@" >/dev/null
    fi
}

run_with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a "$@"
    else
        "$@"
    fi
}

began=$SECONDS
took() { echo "== $1: $(( SECONDS - began )) s"; began=$SECONDS; }

# The tests run their soak-length renders and long sweeps shorter here;
# the release stage runs them in full.
export VANTREL_SANITIZER_RUN=1
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"

echo "== address and undefined-behaviour sanitizers"
CC=clang CXX=clang++ configure "$root/build-asan" -DVANTREL_SANITIZE=address -DVANTREL_FUZZ=ON
cmake --build "$root/build-asan" --parallel "$jobs"
took "address sanitizer build"
(cd "$root/build-asan" && run_with_display ctest --output-on-failure --parallel "$jobs")
took "address sanitizer tests"

echo "== fuzzing, $fuzz_seconds s per target"
"$root/scripts/fuzz.sh" "$fuzz_seconds"
took fuzzing

echo "== thread sanitizer"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
configure "$root/build-tsan" -DVANTREL_SANITIZE=thread
cmake --build "$root/build-tsan" --parallel "$jobs" --target processor_tests state_tests editor_tests
took "thread sanitizer build"
# Audio on one thread while others draw curves, cycle band states, load
# presets, restore host state and undo.
"$root/build-tsan/processor_tests" --gtest_brief=1 --gtest_filter='Threads*'
"$root/build-tsan/state_tests" --gtest_brief=1 --gtest_filter='FactoryPresets.LoadingEveryPresetWhileAudioRunsStaysFinite'
run_with_display "$root/build-tsan/editor_tests" --gtest_brief=1 --gtest_filter='BandViewWithAudio.*'
took "thread sanitizer tests"

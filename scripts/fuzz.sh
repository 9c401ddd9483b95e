#!/usr/bin/env bash
# Runs the fuzzers over the host state block and preset files, each for a
# bounded time, starting from the seed corpus in tests/fuzz/corpus. New inputs
# go to build-asan/fuzz-corpus; crashes and hangs to build-asan/fuzz-findings.
# Needs the clang sanitizer build (scripts/sanitizers.sh makes it).
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 600)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
seconds="${1:-600}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
        -DVANTREL_BUILD_PLUGIN=OFF -DVANTREL_SANITIZE=address -DVANTREL_FUZZ=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target fuzz_StateBlock fuzz_PresetFile

export ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for target in StateBlock PresetFile; do
    corpus="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    mkdir -p "$corpus" "$findings"
    seeds="$root/tests/fuzz/corpus/$(echo "$target" | tr '[:upper:]' '[:lower:]' | sed 's/block//; s/file//')"
    echo "fuzz_$target: $seconds s"
    "$build/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 2>&1 \
        | grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::average_exec_per_sec|ERROR|SUMMARY|Test unit written" || true
    if [ -n "$(ls -A "$findings")" ]; then
        echo "fuzz_$target found inputs that fail: $findings"
        exit 1
    fi
done

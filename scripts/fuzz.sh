#!/usr/bin/env bash
# Runs the fuzzers, each for a bounded time, and reports what each did:
#   StateDocument  state documents through the reader and the normalisation
#                  alone (fast: thousands of inputs a second)
#   AudioFile      WAV and AIFF files through the renderer's decoder
#   StateBlock     host state blocks through a whole processor
#   PresetFile     preset files through the preset library and a processor
# Seeds come from tests/fuzz/corpus (and the factory presets); new inputs go to
# build-asan/fuzz-corpus, crashes and hangs to build-asan/fuzz-findings.
# Needs the clang sanitizer build (scripts/sanitizers.sh makes it).
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]   (default 600, all four)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(StateDocument AudioFile StateBlock PresetFile)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
        -DVANTREL_BUILD_PLUGIN=OFF -DVANTREL_SANITIZE=address -DVANTREL_FUZZ=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Seed folders and dictionary of each target.
seeds_of() {
    local corpus="$root/tests/fuzz/corpus"
    case "$1" in
        StateDocument) echo "$corpus/preset $root/resources/presets" ;;
        AudioFile) echo "$corpus/audio" ;;
        StateBlock) echo "$corpus/state" ;;
        PresetFile) echo "$corpus/preset $root/resources/presets" ;;
    esac
}
dictionary_of() { [ "$1" = AudioFile ] && echo "$root/tests/fuzz/audio.dict" || echo "$root/tests/fuzz/xml.dict"; }

export ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=0
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    log="$build/fuzz-findings/$target.log"
    mkdir -p "$corpus" "$findings"
    echo "fuzz_$target: $seconds s"
    # shellcheck disable=SC2046 # the seed folders are separate arguments
    "$build/fuzz_$target" "$corpus" $(seeds_of "$target") -dict="$(dictionary_of "$target")" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || true

    # The last status line carries the coverage; the final statistics the counts.
    status="$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)"
    stat() { grep -E "^stat::$1:" "$log" | awk '{print $2}'; }
    echo "  executions $(stat number_of_executed_units), $(stat average_exec_per_sec)/s," \
         "coverage $(echo "$status" | sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 edges, \2 features/p')," \
         "corpus $(echo "$status" | sed -nE 's/.*corp: ([0-9]+).*/\1 inputs/p'), peak $(stat peak_rss_mb) MB"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | sed 's/^/  /' || true
    if [ -n "$(ls -A "$findings")" ]; then
        echo "  found inputs that fail: $findings (log: $log)"
        failed=1
    fi
done
exit "$failed"

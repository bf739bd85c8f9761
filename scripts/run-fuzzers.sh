#!/usr/bin/env bash
# Runs the libFuzzer harnesses of a fuzz build (make fuzz), each for a fixed time.
# usage: run-fuzzers.sh BUILD_DIR SECONDS [HARNESS...]   (default: every fuzz_* harness)
# A harness starts from the committed seeds (fuzz/seeds/HARNESS), the seeds the build's
# fuzz_make_seeds writes, and what earlier runs found (BUILD_DIR/fuzz-corpus/HARNESS, the only
# folder a run adds to). A crash leaves its input in BUILD_DIR/fuzz-artifacts/HARNESS/.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [HARNESS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for f in "$bin"/fuzz_*; do
        name=$(basename "$f")
        [ "$name" = fuzz_make_seeds ] || harnesses+=("$name")
    done
fi

"$bin/fuzz_make_seeds" "$build/fuzz-seeds"

export TZ=UTC
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0

mkdir -p "$build/fuzz-logs"
failed=()
for h in "${harnesses[@]}"; do
    corpus=$build/fuzz-corpus/$h
    artifacts=$build/fuzz-artifacts/$h
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    for d in "$root/fuzz/seeds/$h" "$build/fuzz-seeds/$h"; do
        [ -d "$d" ] && seeds+=("$d")
    done
    # The recorded answers of the whois tests are realistic seeds for the answer reader.
    [ "$h" = fuzz_whois_answer ] && seeds+=("$root/tests/fixtures/whois")
    log=$build/fuzz-logs/$h.log
    echo "== $h (${seconds}s)"
    if "$bin/$h" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
        echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
    else
        failed+=("$h")
        echo "FAILED: see $log"
        grep -E '^==[0-9]+==ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -5 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzers that found a fault: ${failed[*]}" >&2
    exit 1
fi

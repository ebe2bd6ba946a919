#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ for SECONDS each (default 60), one after another, with the sanitized libFuzzer
# build (preset linux-x64-fuzz).  What the runs find stays outside the clone, in
# ${BRODIX1D_FUZZ_DIR:-$HOME/.cache/brodix1d-fuzz}/<target>/: corpus/ (new entries, used again by the next run)
# and crashes/ (the inputs of crashes, leaks and timeouts).  Prints the executions per target; exits non-zero if a
# target found something.
# Usage: scripts/fuzz.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
out="${BRODIX1D_FUZZ_DIR:-$HOME/.cache/brodix1d-fuzz}"
jobs="${BRODIX1D_JOBS:-2}"

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is needed (Debian: apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi
if ! { cmake --preset linux-x64-fuzz >/dev/null && cmake --build build/linux-x64-fuzz --target fuzz_all -j "$jobs" \
    >/dev/null; }; then
    echo "fuzz.sh: the build failed" >&2
    exit 1
fi

status=0
for bin in build/linux-x64-fuzz/bin/fuzz_*; do
    name=$(basename "$bin")
    short="${name#fuzz_}"
    mkdir -p "$out/$short/corpus" "$out/$short/crashes"
    log="$out/$short/last-run.log"
    started=$(date +%s)
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/$short/crashes/" "$out/$short/corpus" "fuzz/corpus/$short" </dev/null >"$log" 2>&1
    rc=$?
    executed=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    line="$name: ${executed:-?} executions in $(($(date +%s) - started)) s, corpus $(ls "$out/$short/corpus" | wc -l) entries"
    if [ "$rc" -ne 0 ]; then
        line+=" - FOUND SOMETHING (exit $rc), see $log and $out/$short/crashes/"
        status=1
    fi
    echo "$line"
done
exit $status

# linux-x64-fuzz: every libFuzzer target of fuzz/ (clang++, AddressSanitizer, UndefinedBehaviorSanitizer) for a
# fixed number of runs from its seed corpus, so that the time stays bounded; one summary line per fuzz target.
# Long runs that keep what they find are scripts/fuzz.sh.
register_target linux-x64-fuzz target_linux_x64_fuzz clang libclang-rt-14-dev cmake ninja-build ccache

# Runs per fuzz target: about ten seconds each on the machines the test command runs on.
fuzz_runs() {
    case "$1" in
        fuzz_stdfio1) echo 6000 ;;
        fuzz_lib) echo 40000 ;;
        fuzz_string1) echo 50000 ;;
        fuzz_text) echo 60000 ;;
        fuzz_path) echo 200000 ;;
        *) echo 80000 ;;
    esac
}

target_linux_x64_fuzz() {
    local target=linux-x64-fuzz start=$(clock)
    local log="build/$target.log"
    mkdir -p build
    if ! { cmake --preset "$target" >"$log" 2>&1 &&
        cmake --build "build/$target" --target fuzz_all -j "$jobs" >>"$log" 2>&1; }; then
        tail -n 60 "$log" >&2
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: $log"
        return
    fi
    local bin name one work run_log runs rc
    for bin in "build/$target"/bin/fuzz_*; do
        name=$(basename "$bin")
        one=$(clock)
        work=$(mktemp -d)
        run_log="build/$target.$name.log"
        runs=$(fuzz_runs "$name")
        # New corpus entries go to the scratch folder (the first one named); the seed corpus is only read.
        "$bin" -runs="$runs" -seed=1 -max_total_time=90 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$work/" "$work" "fuzz/corpus/${name#fuzz_}" </dev/null >"$run_log" 2>&1
        rc=$?
        local executed
        executed=$(grep -o 'number_of_executed_units: *[0-9]*' "$run_log" | grep -o '[0-9]*$')
        if [ "$rc" -eq 0 ]; then
            report "$target/$name" 1 0 0 "$(since "$one")" "${executed:-?} runs"
        else
            grep -E 'check failed|ERROR|SUMMARY|runtime error|Test unit written' "$run_log" | tail -n 20 >&2
            cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build/ 2>/dev/null
            report "$target/$name" 0 1 0 "$(since "$one")" "failed after ${executed:-?} runs, log: $run_log"
        fi
        rm -rf "$work"
    done
}

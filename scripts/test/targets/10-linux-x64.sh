# linux-x64: every test program of the native build (g++); also builds the benchmarks, which it does not run.
# Before them, the check that the source layers include only downward (scripts/check_layers.sh), as one case.
register_target linux-x64 target_linux_x64 g++ cmake ninja-build ccache libgtest-dev libbenchmark-dev zlib1g-dev \
    libssl-dev libisal-dev valgrind
target_linux_x64() {
    local start=$(clock)
    mkdir -p build
    if bash scripts/check_layers.sh >build/layers.log 2>&1; then
        report layers 1 0 0 "$(since "$start")" ""
    else
        cat build/layers.log >&2
        report layers 0 1 0 "$(since "$start")" "an include runs against the layers, log: build/layers.log"
    fi
    target_linux linux-x64
}

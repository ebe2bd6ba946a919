# linux-x64: every test program of the native build (g++); also builds the benchmarks, which it does not run.
register_target linux-x64 target_linux_x64 g++ cmake ninja-build libgtest-dev libbenchmark-dev zlib1g-dev \
    libssl-dev libisal-dev valgrind
target_linux_x64() { target_linux linux-x64; }

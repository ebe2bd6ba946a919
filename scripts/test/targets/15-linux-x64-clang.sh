# linux-x64-clang: the native build with clang++ (warnings as errors), its unit, host and cli tests: what one
# compiler lets through, the other may not.
register_target linux-x64-clang target_linux_x64_clang clang cmake ninja-build ccache libgtest-dev
target_linux_x64_clang() { target_linux linux-x64-clang -L 'unit|host|cli'; }

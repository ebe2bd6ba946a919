# linux-x64-asan: every test program, built with AddressSanitizer and UndefinedBehaviorSanitizer.
register_target linux-x64-asan target_linux_x64_asan g++ cmake ninja-build ccache libgtest-dev
target_linux_x64_asan() { target_linux linux-x64-asan; }

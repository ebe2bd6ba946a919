# linux-i386: the host-level tests (label "host") of the 32-bit build, under qemu-i386.  Only what they run is
# built: the module and the host test program (the 32-bit unit tests run on windows-i686).
register_target linux-i386 target_linux_i386 g++-multilib qemu-user cmake ninja-build libgtest-dev

target_linux_i386() {
    local target=linux-i386 start=$(clock)
    if ! build_preset "$target" host_tests; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    run_tests "$target" "$start" -L host
}

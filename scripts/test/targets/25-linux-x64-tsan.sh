# linux-x64-tsan: the tests whose work runs on more than one thread, built with ThreadSanitizer, which must
# report nothing (a report ends the program with status 66): the file checksum command reading a large file in
# two halves on a thread of its own; `brodix des` on a file longer than its ring of pieces, whose second thread
# reads ahead and writes behind while the module ciphers (also when a write fails halfway); and temporary names
# made while other threads open files by relative names.  Only the module, brodix and the two test programs are
# built, and only those tests run (the same filter as the preset's test preset).
register_target linux-x64-tsan target_linux_x64_tsan g++ cmake ninja-build ccache libgtest-dev
target_linux_x64_tsan() {
    local target=linux-x64-tsan start=$(clock)
    if ! build_preset "$target" brodix1d brodix host_tests cli_tests; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    local crc='FileCrcCommand.ALongFileReadInTwoHalves'
    local des='Des.LongFileInCbcIsOneChainAcrossTheModuleCalls:Des.AWriteFailureHalfwayLeavesTheOriginalIntact'
    local -x GTEST_FILTER="$crc:TempnameThreads.*:$des"
    local -x TSAN_OPTIONS='halt_on_error=1:exitcode=66:second_deadlock_stack=1'
    run_tests "$target" "$start" -R '^(host_tests|cli_tests_[01])$'
}

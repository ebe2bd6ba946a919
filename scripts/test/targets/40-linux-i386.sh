# linux-i386: the host-level tests (label "host") and the DES lane form and CRC engine tests (label "forms") of the
# 32-bit build, under qemu-i386; then checks that the module holds no instruction that qemu-i386 cannot execute
# (scripts/test/check_vector_isa.sh).  Only what they run is built: the module, the host test program and the
# two unit programs of the forms (the other 32-bit unit tests run on windows-i686).
register_target linux-i386 target_linux_i386 g++-multilib qemu-user cmake ninja-build libgtest-dev

target_linux_i386() {
    local target=linux-i386 start=$(clock)
    if ! build_preset "$target" brodix1d host_tests unit_cipher unit_crc; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    local log="build/$target.test.log"
    ctest --test-dir "build/$target" -V --timeout 900 -L 'host|forms' </dev/null >"$log" 2>&1
    local rc=$? pass fail skip
    read -r pass fail skip < <(count_log "$log")
    if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
    if [ "$pass" -eq 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi # nothing ran: something is wrong
    if [ "$fail" -gt 0 ]; then
        grep -E '\[  FAILED  \]|Failure|ERROR|\(Failed\)|\(Timeout\)|Exception' "$log" | tail -n 60 >&2
        echo "full log: $log" >&2
    fi
    # One more check: the module's instructions are all of forms that these tests ran.
    local isa note=""
    if isa="$("$root/scripts/test/check_vector_isa.sh" objdump "build/$target/bin/libbrodix1d.so")"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        note="libbrodix1d.so: $isa"
        echo "$target: $note" >&2
    fi
    report "$target" "$pass" "$fail" "$skip" "$(since "$start")" "$note"
}

# linux-i386: the host-level tests (label "host") and the DES lane form and CRC engine tests (label "forms") of the
# 32-bit build, under qemu-i386; then checks that the module holds no instruction that qemu-i386 cannot execute
# (scripts/test/check_vector_isa.sh).  Only what they run is built: the module, the host test program and the
# two unit programs of the forms (the other 32-bit unit tests run on windows-i686).
register_target linux-i386 target_linux_i386 g++-multilib qemu-user cmake ninja-build ccache libgtest-dev

target_linux_i386() {
    local target=linux-i386 start=$(clock)
    if ! build_preset "$target" brodix1d host_tests unit_cipher unit_crc; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    local log="build/$target.test.log"
    ctest --test-dir "build/$target" -V -j "$jobs" --timeout 900 -L 'host|forms' </dev/null >"$log" 2>&1
    local rc=$? pass fail skip
    read -r pass fail skip < <(count_log "$log")
    if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
    if [ "$pass" -eq 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi # nothing ran: something is wrong
    if [ "$fail" -gt 0 ]; then
        show_failures "$log"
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

# The 32-bit module and brodix use 64-bit file offsets: they import the large-file forms of the functions that
# take or report offsets and sizes (open64, lseek64, fstat64, fopen64, ...), never the 32-bit ones.  Run after the
# target's tests, as a line of its own in the summary.
linux_i386_offset_imports() {
    local target=linux-i386-offsets start=$(clock) dir=build/linux-i386 pass=0 fail=0 problems="" f narrow wide
    if ! cmake --build "$dir" -j "$jobs" --target brodix brodix1d >>"build/linux-i386.log" 2>&1; then
        report "$target" 0 1 0 "$(since "$start")" "build of brodix failed, log: build/linux-i386.log"
        return
    fi
    local offset_functions='open|openat|creat|fopen|freopen|tmpfile|lseek|pread|pwrite|preadv|pwritev|fseeko|ftello|'
    offset_functions+='fgetpos|fsetpos|stat|fstat|lstat|fstatat|__xstat|__fxstat|__lxstat|__fxstatat|truncate|'
    offset_functions+='ftruncate|mmap|readdir|readdir_r|scandir|statvfs|fstatvfs|statfs|fstatfs|posix_fallocate|'
    offset_functions+='fallocate|sendfile|getrlimit|setrlimit|glob|globfree|lockf'
    for f in "$dir/bin/libbrodix1d.so" "$dir/bin/brodix"; do
        local imports
        imports="$(nm -D --undefined-only "$f" 2>&1 | awk '{print $NF}' | sed 's/@.*//')"
        narrow="$(grep -xE "($offset_functions)" <<<"$imports" | tr '\n' ' ')"
        wide="$(grep -xE "($offset_functions)64" <<<"$imports" | tr '\n' ' ')"
        if [ -z "$narrow" ] && [ -n "$wide" ]; then
            pass=$((pass + 1))
        else
            fail=$((fail + 1))
            problems+="$(basename "$f") imports [${narrow% }] with 32-bit offsets (64-bit forms: [${wide% }]); "
        fi
    done
    [ -n "$problems" ] && echo "$problems" >&2
    report "$target" "$pass" "$fail" 0 "$(since "$start")" "${problems%; }"
}
target_linux_i386_and_offsets() {
    target_linux_i386
    linux_i386_offset_imports
}
target_function[linux-i386]=target_linux_i386_and_offsets

# windows-i686: BRODIX1D.dll and every test program, run under 32-bit wine whose loader runs under qemu-i386
# (scripts/wine-i686/), in a wine prefix of the build folder's own; then checks that the DLL is a PE32 image
# whose one export is the standard-call `lib` and that it holds no instruction that qemu-i386 cannot execute.
register_target windows-i686 target_windows_i686 g++-mingw-w64-i686-posix cmake ninja-build ccache libgtest-dev groff-base

windows_i686_prefix=""
stop_wine_i686() {
    [ -n "$windows_i686_prefix" ] || return 0
    "$root/scripts/wine-i686/run" --prefix "$windows_i686_prefix" --stop >/dev/null 2>&1 || true
}
at_exit stop_wine_i686

# The four checks of the built DLL; prints "passed failed problems".
windows_i686_dll_checks() {
    local dll="$1" pass=0 fail=0 problems="" headers exports symbols
    headers="$(i686-w64-mingw32-objdump -p "$dll" 2>&1)"
    # A 32-bit (PE32, i386) image that is a DLL.
    if grep -q 'file format pei-i386' <<<"$headers" && grep -qE '^Magic[[:space:]]+010b' <<<"$headers" &&
        grep -qE '^[[:space:]]+DLL$' <<<"$headers"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        problems+="not a PE32 i386 DLL; "
    fi
    # Its one export is `lib`, by the plain name.
    exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | grep -E '^\s*\[ *[0-9]+\]' | sed 's/.*\] //')"
    if [ "$exports" = "lib" ]; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        problems+="exports are [$(echo $exports)], expected [lib]; "
    fi
    # `lib` follows the standard calling convention: the compiler names it _lib@4 (it removes its argument).
    symbols="$(i686-w64-mingw32-nm "$dll" 2>&1)"
    if grep -qE ' T _lib@4$' <<<"$symbols"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        problems+="lib is not the standard-call _lib@4; "
    fi
    # Every instruction is of a form that the suite ran: nothing EVEX-encoded, no VPCLMULQDQ on ymm/zmm.
    local isa
    if isa="$("$root/scripts/test/check_vector_isa.sh" i686-w64-mingw32-objdump "$dll")"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        problems+="$isa; "
    fi
    echo "$pass $fail ${problems%; }"
}

target_windows_i686() {
    local target=windows-i686 start=$(clock) step
    local dir="build/$target" setup_log="build/$target.setup.log" test_log="build/$target.test.log"
    mkdir -p "$dir"
    windows_i686_prefix="$root/$dir/wineprefix"

    # The one-time setup (wine, qemu-i386, the prefix) runs while the target builds; it writes its own time.
    stop_wine_i686
    (
        s=$(clock)
        "$root/scripts/wine-i686/setup" --prefix "$windows_i686_prefix" </dev/null >"$setup_log" 2>&1
        rc=$?
        echo "setup took $(since "$s") s" >>"$setup_log"
        exit $rc
    ) &
    local setup=$!

    step=$(clock)
    if ! build_preset "$target"; then
        wait "$setup"
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    local build_time
    build_time=$(since "$step")
    if ! wait "$setup"; then
        tail -n 20 "$setup_log" >&2
        report "$target" 0 1 0 "$(since "$start")" "the wine setup failed, log: $setup_log"
        return
    fi
    local setup_time
    setup_time=$(sed -n 's/^setup took \(.*\) s$/\1/p' "$setup_log")

    # One server for the whole run, with its helper processes started outside the tests.
    step=$(clock)
    "$root/scripts/wine-i686/run" --prefix "$windows_i686_prefix" --start >>"$setup_log" 2>&1
    ctest --test-dir "$dir" -V -j "$jobs" --timeout 900 </dev/null >"$test_log" 2>&1
    local rc=$? pass fail skip
    read -r pass fail skip < <(count_log "$test_log")
    if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
    if [ "$pass" -eq 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi # nothing ran: something is wrong
    if [ "$fail" -gt 0 ]; then
        show_failures "$test_log" wine-i686
    fi
    local test_time
    test_time=$(since "$step")
    stop_wine_i686

    local checks dll_pass dll_fail problems
    checks="$(windows_i686_dll_checks "$dir/bin/BRODIX1D.dll")"
    read -r dll_pass dll_fail problems <<<"$checks"
    report "$target" "$((pass + dll_pass))" "$((fail + dll_fail))" "$skip" "$(since "$start")" \
        "setup ${setup_time:-?} s beside the build ${build_time} s, tests ${test_time} s${problems:+; $problems}"
}

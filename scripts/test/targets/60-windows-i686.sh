# windows-i686: the build of BRODIX1D.dll and a check that it is a 32-bit DLL exporting `lib` undecorated.
register_target windows-i686 target_windows_i686 g++-mingw-w64-i686-posix cmake ninja-build libgtest-dev

target_windows_i686() {
    local target=windows-i686 start=$(clock)
    if ! build_preset "$target"; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    local dll="build/$target/bin/BRODIX1D.dll" pass=1 fail=0 problems=""
    local headers exports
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
    local symbols
    symbols="$(i686-w64-mingw32-nm "$dll" 2>&1)"
    if grep -qE ' T _lib@4$' <<<"$symbols"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        problems+="lib is not the standard-call _lib@4; "
    fi
    report "$target" "$pass" "$fail" 0 "$(since "$start")" "${problems%; }"
}

# windows-x64: every test program under wine64, in a fresh wine prefix inside the build folder.
register_target windows-x64 target_windows_x64 g++-mingw-w64-x86-64-posix wine64 cmake ninja-build ccache libgtest-dev groff-base

wine_prefix=""
wineserver_bin=""
stop_wine() {
    if [ -n "$wine_prefix" ] && [ -n "$wineserver_bin" ] && [ -d "$wine_prefix" ]; then
        WINEPREFIX="$wine_prefix" "$wineserver_bin" -k >/dev/null 2>&1 || true
        WINEPREFIX="$wine_prefix" "$wineserver_bin" -w >/dev/null 2>&1 || true
    fi
}
at_exit stop_wine

target_windows_x64() {
    local target=windows-x64 start=$(clock)
    local wine_bin="" candidate
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64)"; do
        [ -x "$candidate" ] && { wine_bin="$candidate"; break; }
    done
    wineserver_bin=""
    for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver)"; do
        [ -x "$candidate" ] && { wineserver_bin="$candidate"; break; }
    done
    if [ -z "$wine_bin" ] || [ -z "$wineserver_bin" ]; then
        report "$target" 0 1 0 "$(since "$start")" "wine64 not found"
        return
    fi

    # A fresh prefix for every run, set up in the background while the target builds.  Wine never waits for a
    # display (none is set) or for stdin, and never offers to install its .NET or HTML engines.
    mkdir -p "build/$target"
    wine_prefix="$root/build/$target/wineprefix"
    stop_wine
    rm -rf "$wine_prefix"
    local WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH
    export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    unset DISPLAY WAYLAND_DISPLAY
    ("$wine_bin" wineboot --init </dev/null >"build/$target.wineboot.log" 2>&1; "$wineserver_bin" -w) &
    local boot=$!

    if ! build_preset "$target"; then
        wait "$boot"
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    if ! wait "$boot"; then
        report "$target" 0 1 0 "$(since "$start")" "wine prefix could not be set up, log: build/$target.wineboot.log"
        return
    fi
    # One server for the whole run, with its helper processes started outside the tests: no test program starts
    # while a server that its last client left is shutting down.
    "$wineserver_bin" -p >>"build/$target.wineboot.log" 2>&1
    "$wine_bin" cmd.exe /c exit 0 </dev/null >>"build/$target.wineboot.log" 2>&1
    run_tests "$target" "$start"
    stop_wine
}

#!/usr/bin/env bash
# The project's test command: installs what is missing, builds every target and runs its tests.
#
#   linux-x64       every test program
#   linux-x64-asan  every test program, built with AddressSanitizer and UndefinedBehaviorSanitizer
#   linux-i386      the host-level tests (label "host") under qemu-i386
#   windows-x64     every test program under wine64, in a fresh wine prefix inside the build folder
#   windows-i686    the build of BRODIX1D.dll and a check that it is a 32-bit DLL exporting `lib` undecorated
#
# Prints one summary line per target and, as its last line, "N passed, N failed" over all targets (GoogleTest
# cases; a test program that dies before it reports counts as one failure).  Exits non-zero if any target fails.
# Usage: scripts/test.sh [target...]   (default: every target)
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="${BRODIX1D_JOBS:-2}"
all_targets=(linux-x64 linux-x64-asan linux-i386 windows-x64 windows-i686)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

# --- tools -----------------------------------------------------------------------------------------------------
packages=(g++-multilib qemu-user g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 libgtest-dev
          libbenchmark-dev zlib1g-dev libssl-dev cmake ninja-build)

install_missing() {
    local missing=() p
    for p in "${packages[@]}"; do
        if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q </dev/null >/dev/null &&
        "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

if ! install_missing; then
    echo "apt-get could not install the tools" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

# --- counting --------------------------------------------------------------------------------------------------
# Reads a `ctest -V` log and prints "passed failed skipped": GoogleTest's own summary of each test program, and
# one failure for each program that ctest lists as failed without a GoogleTest failure of its own (a crash, a
# timeout, a sanitizer report after the last test).
count_log() {
    tr -d '\r' <"$1" | awk '
        function num(line, label,    t) {
            t = line; sub("^[0-9]+: \\[  " label " *\\] ", "", t); return t + 0 }
        function prog(line,    t) { t = line; sub(/:.*/, "", t); return t }
        /^[0-9]+: \[  PASSED  \] [0-9]+ test/ { pass[prog($0)] += num($0, "PASSED") }
        /^[0-9]+: \[  FAILED  \] [0-9]+ test/ { fail[prog($0)] += num($0, "FAILED") }
        /^[0-9]+: \[  SKIPPED \] [0-9]+ test/ { skip[prog($0)] += num($0, "SKIPPED") }
        /^The following tests FAILED:/ { listing = 1; next }
        listing && match($0, /^[ \t]*[0-9]+ - /) { t = $0; sub(/^[ \t]*/, "", t); sub(/ .*/, "", t); bad[t] = 1 }
        END {
            p = 0; f = 0; s = 0
            for (t in pass) p += pass[t]
            for (t in fail) f += fail[t]
            for (t in skip) s += skip[t]
            for (t in bad) if (!(fail[t] > 0)) f += 1
            print p, f, s
        }'
}

# Time since a start taken with `clock`, in seconds with one decimal.
clock() { date +%s%N; }
since() {
    local tenths=$((($(clock) - $1) / 100000000))
    echo "$((tenths / 10)).$((tenths % 10))"
}

summaries=()
total_pass=0
total_fail=0
status=0

# Records the result of one target: name, passed, failed, skipped, seconds, note.
report() {
    local line="$1: $2 passed, $3 failed"
    [ "$4" -gt 0 ] && line+=", $4 skipped"
    line+=" ($5 s)"
    [ -n "$6" ] && line+=" - $6"
    echo "-- $line"
    summaries+=("$line")
    total_pass=$((total_pass + $2))
    total_fail=$((total_fail + $3))
    [ "$3" -gt 0 ] && status=1
    return 0
}

# Configures and builds one preset; the log goes to build/<preset>.log and is shown when the build fails.
build_preset() {
    local preset="$1" log="build/$1.log"
    mkdir -p build
    if cmake --preset "$preset" >"$log" 2>&1 && cmake --build "build/$preset" -j "$jobs" >>"$log" 2>&1; then
        return 0
    fi
    tail -n 60 "$log" >&2
    return 1
}

# Runs ctest on a preset's build folder (extra arguments are passed on) and reports the counts.
run_tests() {
    local target="$1" start="$2"
    shift 2
    local log="build/$target.test.log"
    ctest --test-dir "build/$target" -V --timeout 900 "$@" </dev/null >"$log" 2>&1
    local rc=$?
    read -r pass fail skip < <(count_log "$log")
    if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
    if [ "$pass" -eq 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi  # nothing ran: something is wrong
    if [ "$fail" -gt 0 ]; then
        grep -E '\[  FAILED  \]|Failure|ERROR|Sanitizer|runtime error|\(Failed\)|\(Timeout\)|Exception' "$log" \
            | tail -n 60 >&2
        echo "full log: $log" >&2
    fi
    report "$target" "$pass" "$fail" "$skip" "$(since "$start")" ""
}

# --- targets ---------------------------------------------------------------------------------------------------
target_linux() {
    local target="$1" start=$(clock)
    shift
    if ! build_preset "$target"; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    run_tests "$target" "$start" "$@"
}

wine_prefix=""
wineserver_bin=""
stop_wine() {
    if [ -n "$wine_prefix" ] && [ -n "$wineserver_bin" ] && [ -d "$wine_prefix" ]; then
        WINEPREFIX="$wine_prefix" "$wineserver_bin" -k >/dev/null 2>&1 || true
        WINEPREFIX="$wine_prefix" "$wineserver_bin" -w >/dev/null 2>&1 || true
    fi
}
trap stop_wine EXIT
trap 'stop_wine; exit 130' INT TERM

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
    run_tests "$target" "$start"
    stop_wine
}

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

for t in "${targets[@]}"; do
    case "$t" in
        linux-x64) target_linux linux-x64 ;;
        linux-x64-asan) target_linux linux-x64-asan ;;
        linux-i386) target_linux linux-i386 -L host ;;
        windows-x64) target_windows_x64 ;;
        windows-i686) target_windows_i686 ;;
        *) report "$t" 0 1 0 0 "unknown target (known: ${all_targets[*]})" ;;
    esac
done

echo
printf '%s\n' "${summaries[@]}"
echo "$total_pass passed, $total_fail failed"
exit $status

# What the targets of the test command share.  Sourced by scripts/test.sh, which sets `root` (the clone, also
# the working directory) and `jobs` (parallel build jobs).

# --- targets ---------------------------------------------------------------------------------------------------
registered_targets=()
declare -A target_function=()
declare -A target_packages=()

# register_target NAME FUNCTION [PACKAGE...]: a target of the test command, the function that builds and tests
# it (it ends by calling `report`), and the Debian packages it needs.
register_target() {
    local name="$1" function="$2"
    shift 2
    registered_targets+=("$name")
    target_function[$name]="$function"
    target_packages[$name]="$*"
}

run_target() {
    local name="$1"
    if [ -z "${target_function[$name]:-}" ]; then
        report "$name" 0 1 0 0 "unknown target (known: ${registered_targets[*]})"
        return
    fi
    "${target_function[$name]}"
}

# at_exit COMMAND: run when the test command ends, also when it fails or is interrupted (stops emulators and
# servers that a target started).
cleanups=()
at_exit() { cleanups+=("$1"); }
run_cleanups() {
    local c
    for c in "${cleanups[@]}"; do "$c"; done
}
trap run_cleanups EXIT
trap 'run_cleanups; exit 130' INT TERM

# --- tools -----------------------------------------------------------------------------------------------------
as_root() {
    if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

apt_updated=""
apt_update_once() {
    [ -n "$apt_updated" ] && return 0
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >/dev/null && apt_updated=1
}

package_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# Installs the packages that the named targets need and the machine lacks (apt-get update runs only then).
install_packages_for() {
    local missing=() name p
    for name in "$@"; do
        for p in ${target_packages[$name]:-}; do
            package_installed "$p" || missing+=("$p")
        done
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    echo "installing: ${missing[*]}"
    apt_update_once && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" \
        </dev/null >/dev/null
}

# --- counting --------------------------------------------------------------------------------------------------
# Reads a `ctest -V` log and prints "passed failed skipped": GoogleTest's own summary of each test program, and
# one failure for each program that ctest lists as failed without a GoogleTest failure of its own (a crash, a
# timeout, a sanitizer report after the last test).
count_log() {
    tr -d '\r' <"$1" | awk '
        function num(line, label,    t) {
            t = line; sub("^[0-9]+: \\[  " label " *\\] ", "", t); return t + 0 }
        function prog(line,    t) { t = line; sub(/:.*/, "", t); return t }
        /^[0-9]+: \[==========\] Running [0-9]+ test/ { started[prog($0)] = 1 }
        /^[0-9]+: \[==========\] [0-9]+ tests? from .* ran/ { ended[prog($0)] = 1 }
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
            # A program that started its tests and never printed their end died on the way, whatever its
            # exit status said (a crash under an emulator may end with status 0).
            for (t in started) if (!(t in ended) && !(t in bad)) f += 1
            print p, f, s
        }'
}

# show_failures LOG [PATTERN]: what a failed `ctest -V` log says of its failures, on standard error: GoogleTest's
# failure lines, sanitizer reports, the programs ctest lists as failed (and lines matching PATTERN); then, for each
# program that failed without GoogleTest's closing line (a crash, a start that failed under an emulator), its last
# lines of output, where the reason stands.
show_failures() {
    local log="$1" extra="${2:-}" n
    local pattern='\[  FAILED  \]|: Failure$|ERROR|Sanitizer|runtime error|\(Failed\)|\(Timeout\)|Exception'
    [ -n "$extra" ] && pattern+="|$extra"
    tr -d '\r' <"$log" | grep -E "$pattern" | tail -n 60 >&2
    for n in $(tr -d '\r' <"$log" | awk '
        /^[0-9]+: \[==========\] [0-9]+ tests? from .* ran/ { ended[$1] = 1 }
        /^The following tests FAILED:/ { listing = 1; next }
        listing && match($0, /^[ \t]*[0-9]+ - /) { t = $0; sub(/^[ \t]*/, "", t); sub(/ .*/, "", t); bad[t ":"] = 1 }
        END { for (t in bad) if (!(t in ended)) print t }'); do
        echo "the last lines of test ${n%:}, which ended without its report:" >&2
        tr -d '\r' <"$log" | grep -E "^$n " | tail -n 15 >&2
    done
    echo "full log: $log" >&2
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

# Configures and builds one preset (everything, or only the build targets named after it); the log goes to
# build/<preset>.log and is shown when the build fails.
build_preset() {
    local preset="$1" log="build/$1.log" only=() t
    shift
    for t in "$@"; do only+=(--target "$t"); done
    mkdir -p build
    if cmake --preset "$preset" >"$log" 2>&1 && cmake --build "build/$preset" -j "$jobs" "${only[@]}" >>"$log" 2>&1; then
        return 0
    fi
    tail -n 60 "$log" >&2
    return 1
}

# Runs ctest on a preset's build folder, as many test programs at once as build jobs (extra arguments are
# passed on), and reports the counts.
run_tests() {
    local target="$1" start="$2"
    shift 2
    local log="build/$target.test.log"
    ctest --test-dir "build/$target" -V -j "$jobs" --timeout 900 "$@" </dev/null >"$log" 2>&1
    local rc=$?
    read -r pass fail skip < <(count_log "$log")
    if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
    if [ "$pass" -eq 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi  # nothing ran: something is wrong
    if [ "$fail" -gt 0 ]; then
        show_failures "$log"
    fi
    report "$target" "$pass" "$fail" "$skip" "$(since "$start")" ""
}

# Builds a Linux preset and runs its tests (extra arguments go to ctest).
target_linux() {
    local target="$1" start=$(clock)
    shift
    if ! build_preset "$target"; then
        report "$target" 0 1 0 "$(since "$start")" "build failed, log: build/$target.log"
        return
    fi
    run_tests "$target" "$start" "$@"
}

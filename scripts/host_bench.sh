#!/usr/bin/env bash
# Runs bench/host_bench of the linux-x64 and the windows-x64 build (the latter under wine64) in turn, several
# rounds, and prints per row the Windows/Linux time ratio and, for the file checksum, its time against the plain
# read loop of the same process.  Builds both (module and host_bench) first; see docs/host_bench.md.
#
#   scripts/host_bench.sh [--rounds N] [--file PATH] [--no-build] [-- HOST_BENCH_ARGS...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=5
file=""
build=1
bench_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --file) file="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        --) shift; bench_args=("$@"); break ;;
        -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "host_bench.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
case "$rounds" in ''|*[!0-9]*|0) echo "host_bench.sh: --rounds takes a positive number" >&2; exit 2 ;; esac

jobs="${BRODIX1D_JOBS:-2}"
linux_bin="$root/build/linux-x64/bin"
windows_bin="$root/build/windows-x64/bin"

# --- build -----------------------------------------------------------------------------------------------------
if [ "$build" = 1 ]; then
    for preset in linux-x64 windows-x64; do
        if [ ! -f "$root/build/$preset/CMakeCache.txt" ]; then
            echo "configuring $preset" >&2
            (cd "$root" && cmake --preset "$preset" >/dev/null)
        fi
        echo "building host_bench and the module of $preset" >&2
        (cd "$root" && cmake --build "build/$preset" -j"$jobs" --target host_bench brodix1d >/dev/null)
    done
fi
for f in "$linux_bin/host_bench" "$linux_bin/libbrodix1d.so" "$windows_bin/host_bench.exe" "$windows_bin/BRODIX1D.dll"; do
    [ -f "$f" ] || { echo "host_bench.sh: $f is missing (run without --no-build)" >&2; exit 1; }
done

# --- the file: 256 MiB of random bytes, in the system's cache ----------------------------------------------------
if [ -z "$file" ]; then
    file="${TMPDIR:-/tmp}/brodix1d-host-bench-256M.bin"
    if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != 268435456 ]; then
        echo "writing $file" >&2
        head -c 268435456 /dev/urandom >"$file.part" && mv "$file.part" "$file"
    fi
fi
file="$(realpath "$file")"
cat "$file" >/dev/null
# Wine reaches the Linux file system through drive Z:.
windows_file="Z:${file//\//\\}"

# --- wine: its own prefix inside the build folder, silent, one server for all rounds -----------------------------
wine_bin="" wineserver_bin=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { wine_bin="$candidate"; break; }
done
for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { wineserver_bin="$candidate"; break; }
done
[ -n "$wine_bin" ] && [ -n "$wineserver_bin" ] || { echo "host_bench.sh: wine64 not found" >&2; exit 1; }
export WINEPREFIX="$root/build/windows-x64/bench-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
out="$(mktemp -d)"
stop_wine() {
    "$wineserver_bin" -k >/dev/null 2>&1 || true
    "$wineserver_bin" -w >/dev/null 2>&1 || true
    rm -rf "$out"
}
trap stop_wine EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the wine prefix $WINEPREFIX" >&2
    "$wine_bin" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver_bin" -w
fi
# A server that stays up between the rounds (one already running for this prefix serves as well).
"$wineserver_bin" -p </dev/null >/dev/null 2>&1 || true

# --- the rounds: Linux, Windows, Linux, Windows, ... ------------------------------------------------------------
for ((r = 1; r <= rounds; ++r)); do
    echo "round $r of $rounds" >&2
    "$linux_bin/host_bench" --file "$file" "${bench_args[@]}" </dev/null >"$out/linux.$r" ||
        { echo "host_bench.sh: the linux-x64 host_bench failed (exit $?)" >&2; exit 1; }
    "$wine_bin" "$windows_bin/host_bench.exe" --file "$windows_file" "${bench_args[@]}" </dev/null >"$out/windows.raw" ||
        { echo "host_bench.sh: the windows-x64 host_bench failed under wine64 (exit $?)" >&2; exit 1; }
    tr -d '\r' <"$out/windows.raw" >"$out/windows.$r"
done

# --- the ratios: per round, then the median over the rounds ------------------------------------------------------
awk -v rounds="$rounds" '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    FNR == 1 { side = FILENAME ~ /linux\.[0-9]+$/ ? "linux" : "windows"; round = FILENAME; sub(/.*\./, "", round) }
    /^# ratio / { key = $3; if (!(key in rkind)) { rorder[++nr] = key; rkind[key] = 1 }
                  rat[key, side] = rat[key, side] " " $4; next }
    /^#/ { next }
    NF >= 5 { if (!($1 in seen)) { order[++n] = $1; seen[$1] = 1 }
              ns[$1, side, round] = $2; times[$1, side] = times[$1, side] " " $2 }
    END {
        printf "%-22s %14s %14s %15s\n", "row (ns per call)", "linux-x64", "windows-x64", "windows/linux"
        for (i = 1; i <= n; ++i) {
            row = order[i]; list = ""
            for (r = 1; r <= rounds; ++r)
                if (((row, "linux", r) in ns) && ((row, "windows", r) in ns) && ns[row, "linux", r] > 0)
                    list = list " " ns[row, "windows", r] / ns[row, "linux", r]
            printf "%-22s %14.1f %14.1f %15.2f\n", row, median(times[row, "linux"]), median(times[row, "windows"]), median(list)
        }
        if (nr > 0) {
            printf "\n%-22s %14s %14s   (median over the rounds of each process'"'"'s own ratio)\n", "checksum / read loop", "linux-x64", "windows-x64"
            for (i = 1; i <= nr; ++i)
                printf "%-22s %14.3f %14.3f\n", rorder[i], median(rat[rorder[i], "linux"]), median(rat[rorder[i], "windows"])
        }
        printf "\n%d rounds\n", rounds
    }' $(for ((r = 1; r <= rounds; ++r)); do echo "$out/linux.$r" "$out/windows.$r"; done)

# package: the Debian package as a consumer gets it.  A plain Release build with the tests off (it needs nothing
# but a compiler and CMake) in its own folder, configured with another python3 first on PATH (one that knows
# nothing of Debian's layout), `cpack -G DEB`, the package's contents and metadata, then the package unpacked
# into a scratch root with `dpkg -x`: the README's C host built against it through find_package and through
# pkg-config and run, the installed brodix and the installed Python binding.  As root, the package is installed
# with dpkg, imported by the system's python3 and purged, and nothing of it may be left.  Last, the Python
# binding's own tests against the module of that build, and its offline install as the README gives it, in a
# fresh virtual environment with Debian's tools alone.  Each check counts as one case; the Python tests count
# as unittest counts them.
register_target package target_package g++ cmake ninja-build ccache dpkg-dev file pkgconf python3 groff-base \
    python3-venv python3-setuptools python3-wheel

package_check() {  # package_check WHAT COMMAND...: one case, passed when the command succeeds
    local what="$1"
    shift
    if "$@" >>"$package_log" 2>&1; then
        package_pass=$((package_pass + 1))
    else
        package_fail=$((package_fail + 1))
        package_problems+="$what; "
        echo "package: $what failed" >>"$package_log"
    fi
}

# The package's paths and modes: the module, header and data files read-only (0644), brodix executable (0755),
# folders 0755, everything owned by root.
package_modes_ok() {
    local listing
    listing="$(dpkg-deb -c "$1")" || return 1
    awk '
        { mode = $1; owner = $2; path = $NF }
        owner != "root/root" { print "owner " owner " of " path; bad = 1 }
        mode ~ /^d/ { if (mode != "drwxr-xr-x") { print mode, path; bad = 1 }; next }
        path ~ /\/usr\/bin\/brodix$/ { if (mode != "-rwxr-xr-x") { print mode, path; bad = 1 }; next }
        mode != "-rw-r--r--" { print mode, path; bad = 1 }
        END { exit bad }' <<<"$listing"
}

package_contains() {  # package_contains DEB REGEX...: every REGEX matches a path in the package
    local listing pattern
    listing="$(dpkg-deb -c "$1" | awk '{print $NF}')" || return 1
    shift
    for pattern in "$@"; do
        grep -qE "$pattern" <<<"$listing" || { echo "missing: $pattern"; return 1; }
    done
}

# The control file's description: the summary, then lines that start with a space and fit 80 columns, paragraphs
# separated by " .".
package_description_ok() {
    local description
    description="$(dpkg-deb -f "$1" Description)" || return 1
    echo "$description"
    awk 'NR == 1 { if (length($0) > 80 || $0 == "") bad = 1; next }
         { if (substr($0, 1, 1) != " " || length($0) > 80) { print "bad line: " $0; bad = 1 } }
         $0 == " ." { paragraphs++ }
         END { exit bad || !paragraphs }' <<<"$description"
}

# The manual page is compressed with gzip -9n: a valid stream, no file name and no time stamp in its header.
package_manual_ok() {
    local page="$1/usr/share/man/man1/brodix.1.gz"
    gzip -t "$page" || return 1
    [ ! -e "$1/usr/share/man/man1/brodix.1" ] || { echo "uncompressed page too"; return 1; }
    # Header: 1f 8b 08, flags (bit 3: file name), 4 bytes of time.
    local header
    header="$(od -An -tx1 -N8 "$page" | tr -d ' \n')"
    echo "gzip header $header"
    [ "${header:0:6}" = 1f8b08 ] && [ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ]
}

# A python3 that knows nothing of Debian's install layout (no deb_system or posix_local scheme), first on PATH
# while the package is configured: it must not decide where the binding goes.
package_foreign_python() {
    local dir="$1"
    mkdir -p "$dir/site"
    cat >"$dir/site/sitecustomize.py" <<'PY'
import sysconfig
_names = sysconfig.get_scheme_names
sysconfig.get_scheme_names = lambda: tuple(n for n in _names() if n not in ("deb_system", "posix_local"))
PY
    cat >"$dir/python3" <<SH
#!/bin/sh
PYTHONPATH="$dir/site" exec /usr/bin/python3 "\$@"
SH
    chmod 755 "$dir/python3"
    ln -sf python3 "$dir/python"
}

package_wait_for_dpkg() {  # another apt or dpkg run holds the lock: wait up to ten minutes
    local i
    for i in $(seq 600); do
        pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null || pgrep -x apt >/dev/null || return 0
        sleep 1
    done
    return 1
}

# Installs the package, imports the binding with the system's python3 (which writes its byte code as root), then
# purges it: not one of the package's files or folders may be left, byte code included.
package_install_purge_ok() {
    local deb="$1" listing ours rc=0
    listing="$(dpkg-deb -c "$deb" | awk '{print substr($NF, 2)}' | sed 's,/$,,' | grep -v '^$')" || return 1
    # The package's own folders and files: those that did not exist before it was installed.
    ours="$(while read -r path; do [ -e "$path" ] || echo "$path"; done <<<"$listing")"
    package_wait_for_dpkg || { echo "dpkg stays busy"; return 1; }
    dpkg -i "$deb" || { dpkg --purge brodix1d; return 1; }
    local out
    out="$(cd / && env -u BRODIX1D_MODULE -u PYTHONPATH /usr/bin/python3 -c '
import brodix1d
with brodix1d.Module() as m:
    print(brodix1d.__file__, m.module_path(), brodix1d.__version__, "%04X" % m.file_crc("/usr/share/doc/brodix1d/copyright", 0))
')" || rc=1
    echo "import: $out"
    grep -q '^/usr/lib/python3/dist-packages/brodix1d/__init__.py /usr/lib/.*libbrodix1d.so ' <<<"$out" || rc=1
    [ -d /usr/lib/python3/dist-packages/brodix1d/__pycache__ ] || { echo "no byte code was written"; rc=1; }
    package_wait_for_dpkg
    dpkg --purge brodix1d || rc=1
    local left
    left="$(while read -r path; do [ -n "$path" ] && [ -e "$path" ] && echo "$path"; done <<<"$ours")"
    if [ -n "$left" ]; then
        echo "left after purge:"
        echo "$left"
        rc=1
    fi
    return $rc
}

# Reproducible: the packaging step run again, into another folder, gives the same bytes, and every entry carries
# the owner 0/0 and the time SOURCE_DATE_EPOCH, else the last commit's time (left unchecked without a history).
package_reproducible_ok() {
    local deb="$1" again="$root/$2/repro" other epoch when
    rm -rf "$again"
    (cd "$2" && cpack -G DEB -B "$again") || return 1
    other="$(ls "$again"/*.deb)" || return 1
    cmp "$deb" "$other" || return 1
    epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null)}"
    [ -n "$epoch" ] || { echo "no SOURCE_DATE_EPOCH and no git history: the entries' times are not checked"; return 0; }
    when="$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
    dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --numeric-owner --full-time |
        awk -v when="$when" '$2 != "0/0" || ($4 " " $5) != when { print "entry: " $0; bad = 1 } END { exit bad }'
}

# The README's offline install of the Python binding, word for word, with Debian's python3 in a new virtual
# environment (nothing from a package index: --no-index), from a copy of python/ (the build writes beside the
# sources); the binding installed there then checksums a file through the module of this build.
package_python_venv_ok() {
    local module="$1" work="$root/build/package-venv"
    rm -rf "$work"
    mkdir -p "$work"
    cp -r python "$work/python" && rm -rf "$work/python/tests" || return 1
    printf 123456789 >"$work/digits.txt"
    (
        cd "$work" || exit 1
        unset PYTHONPATH PIP_TARGET PIP_PREFIX PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL
        export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
        /usr/bin/python3 -m venv --system-site-packages venv &&
            venv/bin/pip install --no-index --no-build-isolation ./python || exit 1
        local out
        out="$(BRODIX1D_MODULE="$module" venv/bin/python -c '
import brodix1d
with brodix1d.Module() as m:
    print(brodix1d.__file__, "%04X" % m.file_crc("digits.txt", 0))
')" || exit 1
        echo "venv import: $out"
        grep -q "^$work/venv/lib/python3[.0-9]*/site-packages/brodix1d/__init__.py 31C3\$" <<<"$out"
    )
    local rc=$?
    rm -rf "$work"
    return $rc
}

package_depends_ok() {  # dpkg-shlibdeps found the C and C++ runtimes
    local depends
    depends="$(dpkg-deb -f "$1" Depends)" || return 1
    echo "Depends: $depends"
    grep -q 'libc6' <<<"$depends" && grep -q 'libstdc++6' <<<"$depends"
}

target_package() {
    local target=package start=$(clock) dir=build/package
    package_log="build/package.log"
    package_pass=0 package_fail=0 package_problems=""
    mkdir -p build
    : >"$package_log"
    local python=python3
    [ -x /usr/bin/python3 ] && python=/usr/bin/python3
    local foreign="$root/build/package-python"
    rm -rf "$foreign"
    package_foreign_python "$foreign"

    if ! { PATH="$foreign:$PATH" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRODIX1D_TESTS=OFF \
            -DBRODIX1D_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr &&
            cmake --build "$dir" -j "$jobs" &&
            rm -f "$dir"/*.deb && (cd "$dir" && cpack -G DEB); } >>"$package_log" 2>&1; then
        tail -n 60 "$package_log" >&2
        report "$target" 0 1 0 "$(since "$start")" "build or cpack failed, log: $package_log"
        return
    fi
    package_pass=1  # the build with tests off and the package
    local deb
    deb="$(ls "$dir"/*.deb)"
    package_check "contents" package_contains "$deb" '^\./usr/lib/([^/]+/)?libbrodix1d\.so$' '^\./usr/bin/brodix$' \
        '^\./usr/include/brodix1d\.h$' '/cmake/brodix1d/brodix1d-config\.cmake$' '/pkgconfig/brodix1d\.pc$' \
        '^\./usr/share/doc/brodix1d/copyright$' '^\./usr/lib/python3/dist-packages/brodix1d/__init__\.py$' \
        '^\./usr/share/man/man1/brodix\.1\.gz$'
    package_check "file modes" package_modes_ok "$deb"
    package_check "dependencies" package_depends_ok "$deb"
    package_check "description" package_description_ok "$deb"
    package_check "reproducible" package_reproducible_ok "$deb" "$dir"
    package_check "maintainer scripts" bash -c 'dpkg-deb -I "$1" | grep -q " prerm" && dpkg-deb -I "$1" | grep -q " postinst"' _ "$deb"

    # The unpacked package, checked by tests/cli/install_test.cmake (one case per "ok:" line it prints).
    local scratch="$root/$dir/root" out
    rm -rf "$scratch"
    if dpkg -x "$deb" "$scratch" >>"$package_log" 2>&1; then
        out="$(cmake -DROOT="$scratch" -DPREFIX=/usr -DWORK_DIR="$scratch.work" -DHOST_SOURCE="$root/tests/cli/install_host" \
            -DCMAKE_GENERATOR=Ninja -P tests/cli/install_test.cmake 2>&1)"
        local rc=$?
        echo "$out" >>"$package_log"
        package_pass=$((package_pass + $(grep -c '^-- ok: ' <<<"$out")))
        if [ $rc -ne 0 ]; then
            package_fail=$((package_fail + 1))
            package_problems+="the unpacked package; "
        fi
    else
        package_fail=$((package_fail + 1))
        package_problems+="dpkg -x; "
    fi
    package_check "compressed manual page" package_manual_ok "$scratch"

    # Installed for real, imported and purged: only as root, and only where no brodix1d package is installed
    # already (it would be replaced and then removed).
    local skipped_install=0
    if [ "$(id -u)" -eq 0 ] && command -v dpkg >/dev/null && ! dpkg-query -W -f '${Status}' brodix1d 2>/dev/null |
        grep -q 'installed'; then
        package_check "install, import, purge" package_install_purge_ok "$deb"
    else
        echo "package: install and purge skipped (not root, or a brodix1d package is installed)" >>"$package_log"
        skipped_install=1
    fi

    package_check "Python binding installed offline in a new virtual environment" \
        package_python_venv_ok "$root/$dir/bin/libbrodix1d.so"

    # The Python binding's tests, with the system python3, against the module of this build.
    out="$(BRODIX1D_MODULE="$root/$dir/bin/libbrodix1d.so" "$python" -m unittest discover -s python/tests -v 2>&1)"
    echo "$out" >>"$package_log"
    local ran failed
    ran="$(sed -n 's/^Ran \([0-9]*\) tests\{0,1\} in.*/\1/p' <<<"$out")"
    failed="$(grep -cE '^(FAIL|ERROR): ' <<<"$out")"
    local skipped
    skipped="$(grep -cE ' \.\.\. skipped' <<<"$out")"
    if [ -z "$ran" ]; then
        package_fail=$((package_fail + 1))
        package_problems+="the Python tests did not run; "
    else
        package_pass=$((package_pass + ran - failed - skipped))
        package_fail=$((package_fail + failed))
        [ "$failed" -gt 0 ] && package_problems+="$failed Python tests; "
    fi
    if [ "$package_fail" -gt 0 ]; then
        grep -E 'failed|FAIL|ERROR|Error|missing|expected' "$package_log" | tail -n 40 >&2
        echo "full log: $package_log" >&2
    fi
    report "$target" "$package_pass" "$package_fail" "$((skipped + skipped_install))" "$(since "$start")" \
        "${package_problems%; }"
}

# package: the Debian package as a consumer gets it.  A plain Release build with the tests off (it needs nothing
# but a compiler and CMake) in its own folder, `cpack -G DEB`, the package's contents and metadata, then the
# package unpacked into a scratch root with `dpkg -x`: the README's C host built against it through find_package
# and through pkg-config and run, the installed brodix and the installed Python binding.  Last, the Python
# binding's own tests against the module of that build.  Each check counts as one case; the Python tests count
# as unittest counts them.
register_target package target_package g++ cmake ninja-build dpkg-dev file pkgconf python3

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

    if ! { cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRODIX1D_TESTS=OFF -DBRODIX1D_BENCH=OFF \
            -DCMAKE_INSTALL_PREFIX=/usr -DPython3_EXECUTABLE="$python" &&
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
        '^\./usr/share/doc/brodix1d/copyright$' '^\./usr/lib/python3/dist-packages/brodix1d/__init__\.py$'
    package_check "file modes" package_modes_ok "$deb"
    package_check "dependencies" package_depends_ok "$deb"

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
    report "$target" "$package_pass" "$package_fail" "$skipped" "$(since "$start")" "${package_problems%; }"
}

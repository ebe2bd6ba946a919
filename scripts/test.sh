#!/usr/bin/env bash
# The project's test command: installs what is missing, builds every target and runs its tests.
#
# Each target is one file in scripts/test/targets/, run in the order of the file names (the number in front); the
# file registers the target's name, the Debian packages it needs and the function that builds and tests it.
# scripts/test/common.sh holds what the targets share: building a preset, running ctest and counting the cases.
#
# Prints one summary line per target and, as its last line, "N passed, N failed" over all targets (GoogleTest
# cases; a test program that dies before it reports counts as one failure).  Exits non-zero if any target fails.
# Usage: scripts/test.sh [target...]   (default: every target)
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="${BRODIX1D_JOBS:-2}"

# shellcheck source=test/common.sh
source scripts/test/common.sh
for file in scripts/test/targets/*.sh; do
    # shellcheck disable=SC1090
    source "$file"
done

if [ $# -gt 0 ]; then targets=("$@"); else targets=("${registered_targets[@]}"); fi

if ! install_packages_for "${targets[@]}"; then
    echo "apt-get could not install the tools" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

for t in "${targets[@]}"; do
    run_target "$t"
done

echo
printf '%s\n' "${summaries[@]}"
echo "$total_pass passed, $total_fail failed"
exit $status

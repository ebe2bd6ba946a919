#!/usr/bin/env bash
# The project's test command: builds every target and runs its tests.  Prints one summary line per target.
set -u
cd "$(dirname "$0")/.."
cmake --preset linux-x64 >/dev/null && cmake --build --preset linux-x64 && ctest --preset linux-x64

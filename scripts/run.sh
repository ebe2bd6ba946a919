#!/usr/bin/env bash
# Builds the module and brodix for this machine (preset linux-x64) and runs `brodix selftest`: every service
# through the module's `lib` on built-in data.  Installs the build tools that are missing (Debian/Ubuntu,
# apt-get; as root or through sudo).  Extra arguments are passed to brodix instead of "selftest", for example
# `scripts/run.sh crc --all README.md`.
set -euo pipefail
# The build runs in the repository; brodix runs in the caller's folder, so that its file arguments are the
# caller's.
root="$(cd "$(dirname "$0")/.." && pwd)"
in_root() { cd "$root" && "$@"; }

packages=(cmake ninja-build ccache g++ libgtest-dev libbenchmark-dev zlib1g-dev libssl-dev libisal-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "run.sh: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Quiet when all goes well; the whole output when a step fails.
quietly() {
  local out
  if ! out=$("$@" 2>&1); then
    printf '%s\n' "$out" >&2
    echo "run.sh: failed: $*" >&2
    exit 1
  fi
}
quietly in_root cmake --preset linux-x64
quietly in_root cmake --build --preset linux-x64 --target brodix brodix1d
if (($#)); then
  exec "$root/build/linux-x64/bin/brodix" "$@"
fi
exec "$root/build/linux-x64/bin/brodix" selftest

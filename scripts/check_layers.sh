#!/usr/bin/env bash
# Checks that the module's layers hold: a source file under src/ includes only from its own folder and from the
# layers below it, and the programs under apps/ include nothing of the module's sources (they are hosts and see
# only the public header).  Prints every include that breaks the order and exits 1 if there is one.
#
# The layers, bottom up (a folder may include from those before it in this list):
#   platform  diag  containers  fileio|fsutil  crc|cipher  host
# Folders on one level (fileio and fsutil, crc and cipher) do not include each other.  Inside cipher, the DES
# engines have a folder each (listed below); a folder there that is not listed is reported, so that the layout
# and docs/architecture.md are kept together.
set -uo pipefail
cd "$(dirname "$0")/.."

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'
{
    # A checkout: the files git knows and the new ones it does not ignore; else (an unpacked source tree) all.
    git grep --untracked -nE "$pattern" -- 'src/*' 'apps/*' 2>/dev/null || grep -rnE "$pattern" src apps
} | awk '
    BEGIN {
        split("platform diag containers fileio fsutil crc cipher host", names, " ")
        split("0 1 2 3 3 4 4 5", levels, " ")
        for (i in names) level[names[i]] = levels[i]
        split("bitslice short_run chain schedule", engines, " ")
        for (i in engines) engine[engines[i]] = 1
        bad = 0
    }
    {
        split($0, f, ":"); file = f[1]; line = f[2]
        target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        to = target; sub(/\/.*$/, "", to)
        if (!(to in level)) next   # the public header, the standard library, a program of its own files
        if (file ~ /^apps\//) {
            printf "%s:%s: a host program includes the module source %s (hosts see only include/)\n", file, line, target
            bad = 1; next
        }
        from = file; sub(/^src\//, "", from); sub(/\/.*$/, "", from)
        if (file ~ /^src\/cipher\/[^\/]+\//) {
            e = file; sub(/^src\/cipher\//, "", e); sub(/\/.*$/, "", e)
            if (!(e in engine)) {
                printf "%s: cipher/%s is not a DES engine folder of scripts/check_layers.sh\n", file, e
                bad = 1; next
            }
        }
        if (!(from in level)) { printf "%s: folder %s has no layer in scripts/check_layers.sh\n", file, from; bad = 1; next }
        if (from == to) next
        if (level[to] >= level[from]) {
            printf "%s:%s: %s (layer %d) includes %s (layer %d)\n", file, line, from, level[from], target, level[to]
            bad = 1
        }
    }
    END {
        if (!bad) print "layers hold: every include under src/ points down or within its folder"
        exit bad
    }'

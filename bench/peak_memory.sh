#!/usr/bin/env bash
# The peak memory of a start-to-save run on the demo installation in stream mode, beyond
# that of `kelconf --version`: the median maximum resident set size of RUNS runs of each.
# Usage: bench/peak_memory.sh [BUILD_DIR [RUNS]]   (BUILD_DIR defaults to build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-21}
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
"$build/make_demo_installation" "$drive"
cd "$drive/KEL"

median_kib() {
    for _ in $(seq "$runs"); do
        "$@" 2>&1 >/dev/null | tail -n 1
    done | sort -n | awk '{ size[NR] = $1 } END { print size[int((NR + 1) / 2)] }'
}
save() {
    printf 's\n' | /usr/bin/time -f %M "$build/kelconf" --drive "C=$drive"
}

version_kib=$(median_kib /usr/bin/time -f %M "$build/kelconf" --version)
save_kib=$(median_kib save)
echo "kelconf --version: ${version_kib} KiB"
echo "start to save:     ${save_kib} KiB"
echo "beyond --version:  $((save_kib - version_kib)) KiB"

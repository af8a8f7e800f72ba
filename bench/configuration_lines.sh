#!/usr/bin/env bash
# The cost of long emulator configurations, as whole processes: 160,000 lines that append to
# the PATH (set path=%path%;C:\Xn) against 100,000 lines that each set a variable of its
# own, both read by `kelconf --dosbox-conf FILE --show`. Prints the median time of RUNS
# paired runs of each, and their ratio.
# Usage: bench/configuration_lines.sh [BUILD_DIR [RUNS]]   (BUILD_DIR defaults to build)
set -euo pipefail
program=$(cd "${1:-build}" && pwd)/kelconf
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dos"
awk 'BEGIN { print "[autoexec]\nmount c dos"
             for (i = 0; i < 160000; i++) printf "set path=%%path%%;C:\\X%d\n", i }' \
    >"$work/path.conf"
awk 'BEGIN { print "[autoexec]\nmount c dos"
             for (i = 0; i < 100000; i++) printf "set V%d=C:\\X%d\n", i, i }' >"$work/vars.conf"
cd "$work"

seconds() {
    local start end
    start=$(date +%s%N)
    "$program" --dosbox-conf "$1" --show >/dev/null 2>&1 || true  # no installation: status 1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >path.times
: >vars.times
for _ in $(seq "$runs"); do
    seconds path.conf >>path.times
    seconds vars.conf >>vars.times
done
path_us=$(median <path.times)
vars_us=$(median <vars.times)
echo "160,000 lines appending to PATH:   ${path_us} us"
echo "100,000 lines of distinct SETs:    ${vars_us} us"
awk -v a="$path_us" -v b="$vars_us" 'BEGIN { printf "ratio:                             %.2f\n", a / b }'

#!/usr/bin/env bash
# Installs what the machine lacks, builds kelconf and runs every test: once as built
# with g++, then the installation and the Debian package of a Release build, once built
# with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz
# targets, which replay their seeds), then each fuzz target for a bounded time, and at
# the end the Windows build through wine (tests/windows/run_windows_tests.sh).
# A step that fails does not stop the others. The last lines sum up each step and then
# all of them, "test.sh: N passed, N failed, N skipped"; the status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")"
tools/install_dependencies.sh || exit 1
jobs="$(nproc)"
werror="${KELCONF_WERROR:-OFF}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

summaries=()
total_passed=0
total_failed=0
total_skipped=0

# The counts of a step's log: those of each CTest run in it, or the step as one check
# when it ran none (or failed before its tests ran).
count_step() {
    local name=$1 status=$2 log=$3
    local passed=0 failed=0 skipped=0 line ran_tests=no
    while IFS= read -r line; do
        if [[ $line =~ tests\ passed,\ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
            ran_tests=yes
            failed=$((failed + BASH_REMATCH[1]))
            passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
        elif [[ $line =~ ^[[:space:]]*[0-9]+\ -\ .*\(Skipped\)$ ]]; then
            skipped=$((skipped + 1))
            passed=$((passed - 1))
        elif [[ $line == "Windows tests skipped:"* ]]; then
            skipped=$((skipped + 1))
        fi
    done <"$log"
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
        failed=$((failed + 1))
    elif [ "$ran_tests" = no ] && [ "$status" -eq 0 ] && [ "$skipped" -eq 0 ]; then
        passed=$((passed + 1))
    fi
    summaries+=("$(printf '  %-34s %d passed, %d failed, %d skipped' "$name:" \
        "$passed" "$failed" "$skipped")")
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    total_skipped=$((total_skipped + skipped))
}

# Runs one step, its output shown and kept for the count.
step() {
    local name=$1
    shift
    local log="$logs/${#summaries[@]}.log"
    echo "=== $name"
    "$@" 2>&1 | tee "$log"
    count_step "$name" "${PIPESTATUS[0]}" "$log"
}

gcc_suite() {
    cmake -S . -B build -DKELCONF_WERROR="$werror" >/dev/null &&
        cmake --build build -j"$jobs" &&
        ctest --test-dir build --output-on-failure -j"$jobs"
}

sanitized_suite() {
    CXX=clang++ cmake -S . -B build-sanitize -DKELCONF_WERROR="$werror" \
        -DKELCONF_SANITIZE=ON -DKELCONF_FUZZ=ON >/dev/null &&
        cmake --build build-sanitize -j"$jobs" &&
        ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
}

step "g++ suite (build/)" gcc_suite
step "installation and package" env KELCONF_WERROR="$werror" \
    tests/packaging/check_packaging.sh build-release
step "sanitized suite (build-sanitize/)" sanitized_suite
step "fuzzers" tests/run_fuzzers.sh build-sanitize "${KELCONF_FUZZ_SECONDS:-10}"
step "Windows build under wine" tests/windows/run_windows_tests.sh "$jobs"

echo
printf '%s\n' "${summaries[@]}"
echo "test.sh: $total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" -eq 0 ]

#!/usr/bin/env bash
# Installs what the machine lacks, builds kelconf and runs every test: once as built
# with g++, then the installation and the Debian package of a Release build, once built
# with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz
# targets, which replay their seeds), then each fuzz target for a bounded time, and at
# the end the Windows build through wine (tests/windows/run_windows_tests.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_dependencies.sh
jobs="$(nproc)"
werror="${KELCONF_WERROR:-OFF}"

cmake -S . -B build -DKELCONF_WERROR="$werror" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

KELCONF_WERROR="$werror" tests/packaging/check_packaging.sh build-release

CXX=clang++ cmake -S . -B build-sanitize -DKELCONF_WERROR="$werror" \
    -DKELCONF_SANITIZE=ON -DKELCONF_FUZZ=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

tests/run_fuzzers.sh build-sanitize "${KELCONF_FUZZ_SECONDS:-10}"

tests/windows/run_windows_tests.sh "$jobs"

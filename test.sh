#!/usr/bin/env bash
# Installs what the machine lacks, builds kelconf and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_dependencies.sh
cmake -S . -B build -DKELCONF_WERROR="${KELCONF_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

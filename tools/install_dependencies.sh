#!/usr/bin/env bash
# Installs, on a Debian machine, whatever the build and the tests need and the machine lacks.
set -euo pipefail

needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v g++ >/dev/null || needed+=(g++)
command -v make >/dev/null || needed+=(make)
command -v tmux >/dev/null || needed+=(tmux)
[ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
[ -f /usr/include/ncursesw/ncurses.h ] || needed+=(libncurses-dev)
# The sanitized build and the fuzz targets: clang with its sanitizer and libFuzzer runtimes.
if ! command -v clang++ >/dev/null; then
    needed+=(clang libclang-rt-dev)
elif [ ! -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]; then
    needed+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev")
fi
[ ${#needed[@]} -eq 0 ] && exit 0

echo "Installing ${needed[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${needed[@]}"

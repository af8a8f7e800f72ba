#!/usr/bin/env bash
# Installs, on a Debian machine, whatever kelconf needs and the machine lacks: with
# --build-only what building and running need, otherwise the test tools as well.
set -euo pipefail
case "${1:-}" in
    "" | --build-only) ;;
    *) echo "usage: $0 [--build-only]" >&2; exit 64 ;;
esac

needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v g++ >/dev/null || needed+=(g++)
command -v make >/dev/null || needed+=(make)
[ -f /usr/include/ncursesw/ncurses.h ] || needed+=(libncurses-dev)
[ -f /usr/include/nlohmann/json.hpp ] || needed+=(nlohmann-json3-dev)

if [ "${1:-}" != --build-only ]; then
    command -v tmux >/dev/null || needed+=(tmux)
    # A FUSE mirror of a folder, for moving the installation onto the same folder.
    command -v bindfs >/dev/null || needed+=(bindfs)
    [ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
    # The sanitized build and the fuzz targets: clang with its sanitizer and libFuzzer runtimes.
    if ! command -v clang++ >/dev/null; then
        needed+=(clang libclang-rt-dev)
    elif [ ! -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]; then
        needed+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev")
    fi
    # The packaging check: the manual page, the completion, the Debian package and its lint.
    command -v groff >/dev/null || needed+=(groff-base)
    [ -f /usr/share/bash-completion/bash_completion ] || needed+=(bash-completion)
    command -v dpkg-shlibdeps >/dev/null || needed+=(dpkg-dev)
    command -v file >/dev/null || needed+=(file)
    command -v lintian >/dev/null || needed+=(lintian)
    # The Windows build and its tests: MinGW-w64 (posix threads), wine, GoogleTest's sources.
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || needed+=(g++-mingw-w64-x86-64-posix)
    command -v wine >/dev/null || needed+=(wine wine64)
    [ -f /usr/src/googletest/CMakeLists.txt ] || needed+=(googletest)
    command -v python3 >/dev/null || needed+=(python3)
fi
[ ${#needed[@]} -eq 0 ] && exit 0

echo "Installing ${needed[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
if ! "${sudo[@]}" apt-get install -y -q "${needed[@]}"; then
    # Where wine or MinGW-w64 cannot be had, the Windows tests are skipped; the rest is needed.
    windows=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
    rest=()
    for package in "${needed[@]}"; do
        [[ " ${windows[*]} " == *" $package "* ]] || rest+=("$package")
    done
    [ ${#rest[@]} -eq 0 ] || "${sudo[@]}" apt-get install -y -q "${rest[@]}"
    for package in "${windows[@]}"; do
        "${sudo[@]}" apt-get install -y -q "$package" || echo "cannot install $package" >&2
    done
fi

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
# lld lays out a Release build's code in the order that its common runs execute it.
command -v ld.lld >/dev/null || needed+=(lld)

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
    # The disk-image tests: images made by mkfs.fat and sfdisk, files put in and taken out by
    # mtools, checked by fsck.fat; a fixed VHD and the other forms made by qemu-img, and
    # DOSBox to read an image as DOS does. qemu-img and DOSBox are optional.
    PATH="$PATH:/usr/sbin:/sbin" command -v mkfs.fat >/dev/null || needed+=(dosfstools)
    command -v mcopy >/dev/null || needed+=(mtools)
    PATH="$PATH:/usr/sbin:/sbin" command -v sfdisk >/dev/null || needed+=(fdisk)
    command -v qemu-img >/dev/null || needed+=(qemu-utils)
    command -v dosbox >/dev/null || needed+=(dosbox)
fi
[ ${#needed[@]} -eq 0 ] && exit 0

echo "Installing ${needed[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
if ! "${sudo[@]}" apt-get install -y -q "${needed[@]}"; then
    # Where wine, MinGW-w64, qemu-img or DOSBox cannot be had, the tests that need them are
    # skipped; the rest is needed.
    optional=(g++-mingw-w64-x86-64-posix wine wine64 googletest qemu-utils dosbox)
    rest=()
    for package in "${needed[@]}"; do
        [[ " ${optional[*]} " == *" $package "* ]] || rest+=("$package")
    done
    [ ${#rest[@]} -eq 0 ] || "${sudo[@]}" apt-get install -y -q "${rest[@]}"
    for package in "${optional[@]}"; do
        [[ " ${needed[*]} " == *" $package "* ]] || continue
        "${sudo[@]}" apt-get install -y -q "$package" || echo "cannot install $package" >&2
    done
fi

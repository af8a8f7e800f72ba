#!/usr/bin/env bash
# Builds kelconf.exe for Windows with MinGW-w64, runs its unit tests through wine, then the
# whole-program tests against it from a POSIX build of the tests, and makes its zip
# package. Skipped, saying so, where MinGW-w64 or wine is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs="${1:-$(nproc)}"
werror="${KELCONF_WERROR:-OFF}"

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null ||
    [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    echo "Windows tests skipped: MinGW-w64 (posix), wine or the GoogleTest sources are missing" >&2
    exit 0
fi

export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DKELCONF_WERROR="$werror" >/dev/null
cmake --build build-windows -j"$jobs"
if ls build-windows/*.dll >/dev/null 2>&1; then
    echo "kelconf.exe must be linked statically, yet DLLs lie beside it" >&2
    exit 1
fi

# The prefix is made once, without a display; its server outlives the runs, apart from
# their pipes, and is stopped at the end.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# Now and then wine fails to start a program at all, with no output; such a test is run
# again, and a test that fails for itself fails every time.
ctest --test-dir build-windows --output-on-failure -j"$jobs" --repeat until-pass:3

cmake -S . -B build-wine -DKELCONF_WERROR="$werror" \
    -DKELCONF_WINDOWS_PROGRAM="$PWD/build-windows/kelconf.exe" >/dev/null
cmake --build build-wine -j"$jobs" --target windows_program_tests
ctest --test-dir build-wine --output-on-failure -j"$jobs" -R '^wine\.' --repeat until-pass:3

(cd build-windows && cpack -G ZIP >/dev/null)
tests/windows/check_windows_package.sh build-windows

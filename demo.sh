#!/usr/bin/env bash
# Builds kelconf, makes a demo installation under demo/ (drive C: is demo/C) and starts
# the program on it from C:\WORK, with C:\TOOLS and every folder that holds a KEL.COM in
# the DOS PATH, so that an installation moved by an earlier run is found again.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_dependencies.sh --build-only
echo "Building kelconf in build-demo/ ..."
cmake -S . -B build-demo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target kelconf make_demo_installation
mkdir -p demo/C
cd demo/C
[ -n "$(find . -iname KEL.COM)" ] || ../../build-demo/make_demo_installation .
path='C:\TOOLS'
while IFS= read -r folder; do
    folder="${folder#.}"
    folder="${folder:-/}"
    path+=";C:${folder//\//\\}"
done < <(find . -iname KEL.COM -type f -printf '%h\n' | sort)
mkdir -p WORK
cd WORK
exec ../../../build-demo/kelconf --drive C=.. --path "$path" "$@"

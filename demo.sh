#!/usr/bin/env bash
# Builds kelconf, makes a demo installation under demo/ (drive C: is demo/C) and
# starts the program on it from C:\WORK, with C:\TOOLS in the DOS PATH.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_dependencies.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target kelconf make_demo_installation >/dev/null ||
  cmake --build build --target kelconf make_demo_installation
mkdir -p demo/C
[ -f demo/C/KEL/KEL.COM ] || build/make_demo_installation demo/C
cd demo/C/WORK
exec ../../../build/kelconf --drive C=.. --path 'C:\TOOLS;C:\KEL' "$@"

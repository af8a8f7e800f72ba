#!/usr/bin/env bash
# Writes cmake/function_order.txt: the functions that kelconf's common runs execute, run
# after run (--version, --show, a save in stream mode, the JSON report, a report through
# an emulator's configuration, a save into a FAT disk image). A Release build linked by
# lld lays its code out in that order, so that a run touches few pages of code, side by
# side. Run it again when the code of these runs has changed much; a name that is gone
# is passed over by the linker.
#
#   tools/order_functions.sh [BUILD_DIR]
#
# BUILD_DIR (default build-bench, configured as a Release build and built here) holds
# kelconf and make_demo_installation. Needs valgrind and python3.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$source_dir/build-bench}")"
for tool in valgrind python3; do
    command -v "$tool" >/dev/null || { echo "order_functions: $tool is missing" >&2; exit 69; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target kelconf make_demo_installation >/dev/null
kelconf="$build/kelconf"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
printf 's\n' >"$scratch/save"

runs=0
# Runs kelconf under callgrind in FOLDER with INPUT; each run's profile is kept in turn.
profile() {
    local folder=$1 input=$2
    shift 2
    runs=$((runs + 1))
    (cd "$folder" && valgrind -q --tool=callgrind --demangle=no \
        --callgrind-out-file="$scratch/run$runs.out" "$kelconf" "$@" <"$input" >/dev/null 2>&1) ||
        { echo "order_functions: kelconf $* failed" >&2; exit 1; }
}

demo="$scratch/demo"
"$build/make_demo_installation" "$demo"
profile "$scratch" /dev/null --version
profile "$demo/KEL" /dev/null --show --drive "C=$demo"
profile "$demo/KEL" "$scratch/save" --drive "C=$demo"
profile "$demo/KEL" /dev/null --show=json --drive "C=$demo"
printf '[autoexec]\nmount c %s\nc:\ncd \\kel\n' "$demo" >"$scratch/dosbox.conf"
profile "$scratch" /dev/null --show --dosbox-conf "$scratch/dosbox.conf"
export PATH="$PATH:/usr/sbin:/sbin" MTOOLS_SKIP_CHECK=1
if command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null; then
    truncate -s 16M "$scratch/hd.img"
    mkfs.fat -F 16 "$scratch/hd.img" >/dev/null
    mcopy -s -i "$scratch/hd.img" "$demo"/* ::/
    profile "$scratch" "$scratch/save" --drive "C=$scratch/hd.img" --path 'C:\KEL'
else
    echo "order_functions: the image save is left out: mkfs.fat or mcopy is missing" >&2
fi

# The functions of kelconf itself in each profile, each name once, run after run, after
# those of the C runtime's start and exit that every run runs and callgrind leaves unnamed.
python3 - "$source_dir/cmake/function_order.txt" "$scratch"/run*.out <<'EOF'
import re, sys
names = ["_start", "deregister_tm_clones", "register_tm_clones", "__do_global_dtors_aux",
         "frame_dummy"]
seen = set(names)
for profile in sorted(sys.argv[2:], key=lambda p: int(re.search(r"run(\d+)", p).group(1))):
    objects, functions, in_program = {}, {}, False
    for line in open(profile, errors="replace"):
        kind = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not kind:
            continue
        key, number, name = kind.groups()
        table = objects if key.endswith("ob") else functions
        if name:
            table[number] = name
        if key == "ob":
            in_program = objects.get(number, "").endswith("/kelconf")
        elif key == "fn" and in_program:
            function = functions.get(number, "")
            if function and not function.startswith("0x") and function not in seen:
                seen.add(function)
                names.append(function)
with open(sys.argv[1], "w") as out:
    out.write("\n".join(names) + "\n")
print(f"order_functions: {len(names)} functions written to {sys.argv[1]}", file=sys.stderr)
EOF

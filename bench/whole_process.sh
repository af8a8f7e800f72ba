#!/usr/bin/env bash
# What a user pays for a run, as whole processes: each kelconf run side by side with the
# floor that any program doing the same I/O pays, the median of paired runs
# (bench/paired_runs.c), and the peak memory of the runs that hold large inputs.
#
#   bench/whole_process.sh [BUILD_DIR]
#
# BUILD_DIR (default build-bench, configured as a Release build and built here) holds
# kelconf and make_demo_installation. The floors (bench/floors/*.c) are built into
# BUILD_DIR/bench-floors with cc. Settings, through the environment:
#   KELCONF_BENCH_PAIRS       paired runs of the quick cases (default 21)
#   KELCONF_BENCH_SLOW_PAIRS  paired runs of the large folders and configurations (default 7)
#   KELCONF_BENCH_ENTRIES     entries in each large folder (default 100000)
#   KELCONF_BENCH_LINES       lines of the large configurations (default 100000)
#   KELCONF_BENCH_CPU         a CPU to pin every run to (taskset), for steadier figures
#   KELCONF_BENCH_DIR         where the scratch files go (default TMPDIR or /tmp); the
#                             saves flush to that folder's disk
#   KELCONF_BENCH_FROM_DISK   1: each program is dropped from the page cache first, so that
#                             its file is read from the disk, as an installed program's is
#                             after the machine starts
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$source_dir/build-bench}")"
pairs="${KELCONF_BENCH_PAIRS:-21}"
slow_pairs="${KELCONF_BENCH_SLOW_PAIRS:-7}"
entries="${KELCONF_BENCH_ENTRIES:-100000}"
lines="${KELCONF_BENCH_LINES:-100000}"

# Built every time, so that the figures are never those of an older program.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target kelconf make_demo_installation >/dev/null
kelconf="$build/kelconf"
floors="$build/bench-floors"
mkdir -p "$floors"
for name in empty read_files durable_rewrite read_folders; do
    cc -O2 -o "$floors/$name" "$source_dir/bench/floors/$name.c"
done
cc -O2 -o "$floors/paired_runs" "$source_dir/bench/paired_runs.c"
cc -O2 -shared -fPIC -o "$floors/heap_peak.so" "$source_dir/bench/heap_peak.c"
if [ "${KELCONF_BENCH_FROM_DISK:-}" = 1 ]; then
    sync
    python3 - "$kelconf" "$floors"/* <<'EOF'
import os, sys
for program in sys.argv[1:]:
    descriptor = os.open(program, os.O_RDONLY)
    os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(descriptor)
EOF
fi

scratch="$(mktemp -d "${KELCONF_BENCH_DIR:-${TMPDIR:-/tmp}}/kelconf-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
printf 's\n' >"$scratch/save"
pin=()
[ -n "${KELCONF_BENCH_CPU:-}" ] && pin=(taskset -c "$KELCONF_BENCH_CPU")

# --- The installations.
demo="$scratch/demo"
"$build/make_demo_installation" "$demo"
large="$scratch/large"
"$build/make_demo_installation" "$large"
big_image="$scratch/big"
"$build/make_demo_installation" "$big_image" 1048576
large_folders=("$large/WORK" "$large/P1" "$large/P2" "$large/P3" "$large/KEL")
echo "Making ${#large_folders[@]} folders of $entries entries, half of them 8.3 names ..." >&2
python3 - "$entries" "${large_folders[@]}" <<'EOF'
import os, sys
entries = int(sys.argv[1])
for folder in sys.argv[2:]:
    os.makedirs(folder, exist_ok=True)
    for i in range(entries):
        name = "F%07d.DAT" % i if i % 2 == 0 else "long file name %07d.data" % i
        os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
EOF
python3 - "$lines" "$demo" "$scratch/path.conf" "$scratch/variables.conf" <<'EOF'
import sys
lines, drive, path_file, variables_file = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
for file, line in ((path_file, "set path=%%path%%;C:\\X%d\n"), (variables_file, "set V%d=C:\\X%d\n")):
    with open(file, "w") as out:
        out.write("[autoexec]\nmount c %s\n" % drive)
        for i in range(lines):
            out.write(line % ((i,) * line.count("%d")))
        out.write("c:\ncd \\kel\n")
EOF

# --- Time: kelconf over its floor.
declare -A result
paired() {
    local name=$1 count=$2
    shift 2
    result[$name]="$("${pin[@]}" "$floors/paired_runs" "$count" "$@")"
}
field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" <<<"${result[$1]}"; }

echo "Running the pairs ..." >&2
the_files=(KEL.COM MAIN.KEL KEL.CFG)
paired save "$pairs" "<$scratch/save" "@$demo/KEL" "$kelconf" --drive "C=$demo" \
    --- "$floors/durable_rewrite" "$demo/KEL" "${the_files[@]}"
paired show "$pairs" "@$demo/KEL" "$kelconf" --show --drive "C=$demo" \
    --- "$floors/read_files" "$demo/KEL/KEL.COM" "$demo/KEL/MAIN.KEL" "$demo/KEL/KEL.CFG"
paired version "$pairs" "$kelconf" --version --- "$floors/empty"
paired folders "$slow_pairs" "<$scratch/save" "@$large/WORK" "$kelconf" --drive "C=$large" \
    --path 'C:\P1;C:\P2;C:\P3;C:\KEL' \
    --- "$floors/durable_rewrite" "$large/KEL" "${the_files[@]}" \
    +++ "$floors/read_folders" "${large_folders[@]}"
paired configuration "$slow_pairs" "@$scratch" "$kelconf" --show --dosbox-conf "$scratch/path.conf" \
    --- "@$scratch" "$kelconf" --show --dosbox-conf "$scratch/variables.conf"

# --- Disk images: the demo installation, all its folders, put with mtools into a 64 MiB
# FAT16 image with an MBR and into a sparse 2 GiB FAT32 image; each save there against the
# same save on the folder drive. Left out, saying so, where the tools are missing.
export PATH="$PATH:/usr/sbin:/sbin" MTOOLS_SKIP_CHECK=1
images=true
for tool in mkfs.fat sfdisk mcopy; do
    command -v "$tool" >/dev/null || images=false
done
if [ "$images" = true ]; then
    fat16="$scratch/hd16.img"
    truncate -s 64M "$fat16"
    printf 'label: dos\nstart=2048, type=6\n' | sfdisk -q "$fat16"
    mkfs.fat -F 16 --offset 2048 "$fat16" $((64 * 1024 - 1024)) >/dev/null
    mcopy -s -i "$fat16@@1048576" "$demo"/* ::/
    fat32="$scratch/large32.img"
    truncate -s 2G "$fat32"
    mkfs.fat -F 32 -s 8 "$fat32" >/dev/null
    mcopy -s -i "$fat32" "$demo"/* ::/
    paired image "$pairs" "<$scratch/save" "@$scratch" "$kelconf" --drive "C=$fat16" \
        --path 'C:\KEL' --- "<$scratch/save" "@$scratch" "$kelconf" --drive "C=$demo" \
        --path 'C:\KEL'
    paired large_image "$pairs" "<$scratch/save" "@$scratch" "$kelconf" --drive "C=$fat32" \
        --path 'C:\KEL' --- "$kelconf" --version
else
    echo "The image cases are left out: mkfs.fat, sfdisk or mcopy is missing" >&2
fi

# --- Memory: the heap's peak (bench/heap_peak.c) and the peak resident set of one run.
heap_peak_kib() {
    local input=$1 folder=$2
    shift 2
    (cd "$folder" && HEAP_PEAK_FILE="$scratch/heap" LD_PRELOAD="$floors/heap_peak.so" \
        "$@" <"$input" >/dev/null 2>&1)
    echo $(($(cat "$scratch/heap") / 1024))
}
echo "Measuring memory ..." >&2
demo_heap=$(heap_peak_kib "$scratch/save" "$demo/KEL" "$kelconf" --drive "C=$demo")
folders_heap=$(heap_peak_kib "$scratch/save" "$large/WORK" "$kelconf" --drive "C=$large" \
    --path 'C:\P1;C:\P2;C:\P3;C:\KEL')
version_heap=$(heap_peak_kib /dev/null "$scratch" "$kelconf" --version)
big_heap=$(heap_peak_kib "$scratch/save" "$big_image/KEL" "$kelconf" --drive "C=$big_image")
if [ "$images" = true ]; then
    large_image_heap=$(heap_peak_kib "$scratch/save" "$scratch" "$kelconf" --drive "C=$fat32" \
        --path 'C:\KEL')
fi
paired big_image "$pairs" "<$scratch/save" "@$big_image/KEL" "$kelconf" --drive "C=$big_image" \
    --- "$kelconf" --version

# --- The table.
verdict() { awk -v value="$1" -v goal="$2" 'BEGIN { print (value <= goal ? "met" : "OVER") }'; }
row() {
    local name=$1 label=$2 goal=$3 ratio
    ratio=$(field "$name" ratio)
    printf '%-44s %10s ms %10s ms %7s %6s  %s\n' "$label" "$(field "$name" a_ms)" \
        "$(field "$name" b_ms)" "$ratio" "<= $goal" "$(verdict "$ratio" "$goal")"
}
echo
programs="the programs as built"
[ "${KELCONF_BENCH_FROM_DISK:-}" = 1 ] && programs="the programs read from the disk"
echo "kelconf $("$kelconf" --version | cut -d' ' -f2), $(nproc) CPUs, scratch on $(df -T "$scratch" | awk 'NR == 2 { print $2 }'), $programs"
echo "Time: medians of paired whole-process runs ($pairs pairs; $slow_pairs for the large inputs)"
printf '%-44s %13s %13s %7s %6s\n' "" "kelconf" "floor" "ratio" "goal"
row save "start to save, demo installation" 1.2
row show "--show, demo installation" 1.3
row version "--version, against an empty C program" 1.3
row folders "save, 5 folders of $entries entries" 2
row configuration "--show, $lines PATH lines against variables" 2
if [ "$images" = true ]; then
    row image "start to save, 64 MiB FAT16 image / folder" 2
fi
echo
echo "Memory (heap: the peak of what malloc holds; resident: the peak resident set)"
folders_beyond=$((folders_heap - demo_heap))
printf '%-62s %7s KiB  %s\n' "heap of the large-folder save beyond the demo's save" \
    "$folders_beyond" "<= 4096 $(verdict "$folders_beyond" 4096)"
big_resident=$(($(field big_image a_kib | cut -d. -f1) - $(field big_image b_kib | cut -d. -f1)))
printf '%-62s %7s KiB  %s\n' "resident, save of a 1 MiB MAIN.KEL beyond --version" \
    "$big_resident" "<= 1536 $(verdict "$big_resident" 1536)"
printf '%-62s %7s KiB\n' "heap, save of a 1 MiB MAIN.KEL beyond --version" \
    "$((big_heap - version_heap))"
printf '%-62s %7s KiB\n' "heap of the demo's save; of --version" "$demo_heap; $version_heap"
if [ "$images" = true ]; then
    large_resident=$(($(field large_image a_kib | cut -d. -f1) - $(field large_image b_kib | cut -d. -f1)))
    printf '%-62s %7s KiB  %s\n' "resident, save into a 2 GiB FAT32 image beyond --version" \
        "$large_resident" "<= 1024 $(verdict "$large_resident" 1024)"
    printf '%-62s %7s KiB\n' "heap, save into a 2 GiB FAT32 image beyond --version" \
        "$((large_image_heap - version_heap))"
fi

#!/bin/sh
# Runs every fuzz target of a build folder configured with -DKELCONF_FUZZ=ON for a
# bounded time, on a scratch copy of its committed corpus and regression inputs.
#   tests/run_fuzzers.sh BUILD-FOLDER [SECONDS-PER-TARGET]   (default 10)
# FUZZ_TARGETS="main_image command_file" picks some targets only.
# Fails when a target crashes, breaks one of its checks or a sanitizer reports; the
# input that did it is left in BUILD-FOLDER/fuzz-findings/<target>/, the log beside it.
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD-FOLDER [SECONDS-PER-TARGET]" >&2
    exit 64
fi
build=$(cd "$1" && pwd) || exit 64
seconds=${2:-10}
source_folder=$(cd "$(dirname "$0")/fuzz" && pwd)
targets=${FUZZ_TARGETS:-"launcher_image main_image command_file colour_number read_extension command_templates emulator_config fat_image settings_document"}

# Longest input per target: room for what each input can hold, and a little more.
max_len() {
    case $1 in
        launcher_image) echo 1024 ;;
        main_image) echo 2048 ;;
        command_file) echo 4200 ;;
        emulator_config | settings_document) echo 2048 ;;
        fat_image) echo 16384 ;;
        *) echo 512 ;;
    esac
}

failed=""
for name in $targets; do
    fuzzer="$build/tests/fuzz/${name}_fuzzer"
    if [ ! -x "$fuzzer" ]; then
        echo "run_fuzzers: $fuzzer is missing; configure with -DKELCONF_FUZZ=ON and build" >&2
        exit 1
    fi
    work="$build/fuzz-runs/$name"
    findings="$build/fuzz-findings/$name"
    rm -rf "$work" "$findings"
    mkdir -p "$work/corpus" "$findings"
    cp "$source_folder/corpus/$name/"* "$work/corpus/"
    if [ -d "$source_folder/regressions/$name" ]; then
        cp "$source_folder/regressions/$name/"* "$work/corpus/"
    fi
    # The target's own temporary drive goes here, removed even after a crash; a tmpfs
    # keeps the flush of every saved file cheap.
    if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ]; then
        scratch_base=/dev/shm
    else
        scratch_base=${TMPDIR:-/tmp}
    fi
    scratch=$(mktemp -d "$scratch_base/kelconf-fuzz-run.XXXXXX") || exit 1

    echo "run_fuzzers: $name for ${seconds}s"
    TMPDIR="$scratch" "$fuzzer" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work/corpus" >"$findings/fuzz.log" 2>&1
    status=$?
    rm -rf "$scratch"
    found=$(find "$findings" -type f ! -name fuzz.log | head -n 1)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        echo "run_fuzzers: $name FAILED (status $status); input and log in $findings" >&2
        tail -n 30 "$findings/fuzz.log" >&2
        failed="$failed $name"
    else
        grep -E "^stat::number_of_executed_units" "$findings/fuzz.log" | sed "s/^/run_fuzzers: $name /"
        rm -rf "$findings"
    fi
done

if [ -n "$failed" ]; then
    echo "run_fuzzers: failed:$failed" >&2
    exit 1
fi
echo "run_fuzzers: all targets ran clean"

#!/usr/bin/env bash
# Builds kelconf as released into BUILD_DIR (build-release by default), installs it into a
# scratch DESTDIR and runs the installed program, renders its manual page, tries its bash
# completion, then builds the Debian package, looks inside it and lints it.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(realpath -m "${1:-$source_dir/build-release}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "check_packaging: FAILED: $*" >&2
    failures=$((failures + 1))
}
version="$(sed -n 's/^project(kelconf VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKELCONF_WERROR="${KELCONF_WERROR:-OFF}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

# What is installed, relative to the prefix: the program and its documents, nothing of
# the demo or the tests.
installed_files="bin/kelconf
share/bash-completion/completions/kelconf
share/doc/kelconf/changelog.gz
share/doc/kelconf/copyright
share/man/man1/kelconf.1.gz"
# With ncurses linked in, the note that tells lintian so.
if ! readelf -d "$build_dir/kelconf" | grep -q 'NEEDED.*libncursesw'; then
    installed_files="$(sort <<<"$installed_files
share/lintian/overrides/kelconf")"
fi

# --- cmake --install honours DESTDIR and --prefix.
root="$scratch/root"
prefix=/opt/kelconf-check
DESTDIR="$root" cmake --install "$build_dir" --prefix "$prefix" >/dev/null
listed="$(cd "$root$prefix" && find . ! -type d | sed 's|^\./||' | sort)"
[ "$listed" = "$installed_files" ] || fail "installed files differ:
$(diff <(echo "$installed_files") <(echo "$listed") || true)"
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "files outside the prefix"

program="$root$prefix/bin/kelconf"
[ "$("$program" --version)" = "kelconf $version" ] || fail "--version does not say $version"
help="$("$program" --help)" || fail "--help fails"
[[ $help == "Usage: kelconf "* ]] || fail "--help shows no usage"

# The installed program runs a whole session on an installation of its own.
"$build_dir/make_demo_installation" "$scratch/C"
transcript="$(cd "$scratch/C/WORK" && echo Q | "$program" --drive C=.. --path 'C:\KEL' 2>&1)" ||
    fail "a session that quits ends with status $?"
[[ $transcript == *"Save and quit"* ]] || fail "the session shows no main menu:
$transcript"

# --- Linked by lld, the program lays out side by side the functions that its common runs
# execute, and their list still names nearly all of them.
if grep -q '^KELCONF_LLD:FILEPATH=/' "$build_dir/CMakeCache.txt"; then
    read -r listed found span size < <(nm -S -t d "$build_dir/kelconf" | awk \
        -v order="$source_dir/cmake/function_order.txt" '
        BEGIN { while ((getline name < order) > 0) { wanted[name] = 1; listed++ } }
        NF == 4 && $3 ~ /^[tTwW]$/ && ($4 in wanted) {
            if (!seen[$4]++) found++
            start = $1 + 0; end = start + $2
            if (low == "" || start < low) low = start
            if (end > high) high = end
            size += $2
        }
        END { print listed, found + 0, high - low, size + 0 }')
    [ $((found * 10)) -ge $((listed * 9)) ] || fail "the program has $found of the $listed \
functions of cmake/function_order.txt: write it again with tools/order_functions.sh"
    [ "$span" -le $((size + 65536)) ] ||
        fail "the functions of cmake/function_order.txt are not side by side: $size bytes over $span"
fi

# --- The manual page: renders without a warning, names the version and every section.
manual="$root$prefix/share/man/man1/kelconf.1.gz"
warnings="$(zcat "$manual" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "the manual page renders with warnings:
$warnings"
source_text="$(zcat "$manual")"
[[ $source_text == *".TH KELCONF 1 "*"\"kelconf $version\""* ]] ||
    fail "the manual page does not name version $version"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
    "THE DOS VIEW OF THE HOST"; do
    grep -qx "\.SH $section" <<<"$source_text" || fail "the manual page has no $section"
done
rendered="$(zcat "$manual" | groff -man -Tascii -P-cbou 2>/dev/null)"
options_part="$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$rendered")"

completion="$root$prefix/share/bash-completion/completions/kelconf"

# --- The bash completion, through bash-completion's own loader functions: each line
# typed, then what the completion offers, sorted.
complete_lines() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        compopt() { :; }  # only a completion started by readline has options to set
        for line; do
            COMP_LINE=$line COMP_POINT=${#line}
            read -ra COMP_WORDS <<<"$line"
            [[ $line == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMPREPLY=()
            _kelconf kelconf "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
            printf "%s|" "$line"
            [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" "|"
            echo
        done' bash "$completion" "$@" 2>&1
}
mkdir -p "$scratch/files/sub dir" "$scratch/files/other"
touch "$scratch/files/a.conf" "$scratch/files/screen.txt"
completions="$(cd "$scratch/files" && complete_lines "kelconf --dr" "kelconf --d" \
    "kelconf --show=" "kelconf --show --q" "kelconf --dosbox-conf a" "kelconf --dosbox-conf=a" \
    "kelconf --screen-dump s" "kelconf --drive C=s" "kelconf --drive=c:=o" "kelconf --drive o" \
    "kelconf --path " "kelconf --emulator-dir s" "kelconf --e" "kelconf --apply a" \
    "kelconf --get display_options.s" "kelconf --set colours.sel" "kelconf --set=ed" \
    "kelconf --set archivers.zip." "kelconf --get archivers.rar.e" "kelconf --unset " \
    "kelconf --set editor=q" "kelconf --pa" "kelconf --partition C")"
expected_completions="kelconf --dr|--drive|--dry-run|
kelconf --d|--dosbox-conf|--drive|--dry-run|
kelconf --show=|json|
kelconf --show --q|--quiet|
kelconf --dosbox-conf a|a.conf|
kelconf --dosbox-conf=a|a.conf|
kelconf --screen-dump s|screen.txt|sub dir|
kelconf --drive C=s|screen.txt|sub dir|
kelconf --drive=c:=o|other|
kelconf --drive o|
kelconf --path |
kelconf --emulator-dir s|sub dir|
kelconf --e|--emulator-dir|
kelconf --apply a|a.conf|
kelconf --get display_options.s|display_options.sort|
kelconf --set colours.sel|colours.selected_commands_on_the_second_line=|colours.selected_text=|colours.selected_text_in_a_window=|
kelconf --set=ed|editor=|
kelconf --set archivers.zip.|archivers.zip.extract=|archivers.zip.second=|archivers.zip.third=|
kelconf --get archivers.rar.e|archivers.rar.extract|
kelconf --unset |archivers.|
kelconf --set editor=q|
kelconf --pa|--partition|--path|
kelconf --partition C|"
[ "$completions" = "$expected_completions" ] || fail "completions differ:
$(diff <(echo "$expected_completions") <(echo "$completions") || true)"

# Every option that --help names is documented and offered.
offered="$(complete_lines "kelconf --")"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -q -- "^ *$option\b" <<<"$options_part" || fail "the manual page lacks $option"
    [[ $offered == *"|$option|"* ]] || fail "the completion does not offer $option"
done

# --- The Debian package.
rm -f "$build_dir"/kelconf_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb="$(echo "$build_dir"/kelconf_"$version"_*.deb)"
if [ ! -f "$deb" ]; then
    fail "cpack made no package"
else
    [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the section is not utils"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
    # Computed from the shared libraries: glibc, and ncurses only where it is not linked in;
    # libstdc++ and libgcc are always linked in.
    depends="$(dpkg-deb -f "$deb" Depends)"
    [[ $depends == *libc6* ]] || fail "Depends is not computed from the libraries: $depends"
    [[ $depends != *libstdc++* && $depends != *libgcc* ]] ||
        fail "libstdc++ and libgcc are not linked in: $depends"
    if readelf -d "$build_dir/kelconf" | grep -q 'NEEDED.*libncursesw'; then
        [[ $depends == *libncursesw6* ]] || fail "Depends lacks ncurses: $depends"
    else
        [[ $depends != *libncurses* && $depends != *libtinfo* ]] ||
            fail "Depends names an ncurses that is linked in: $depends"
    fi
    packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)"
    [ "$packaged" = "$installed_files" ] || fail "the package holds other files:
$packaged"
    mkdir "$scratch/deb"
    dpkg-deb -x "$deb" "$scratch/deb"
    file "$scratch/deb/usr/bin/kelconf" | grep -q ', stripped' || fail "the program is not stripped"
    gzip -t "$scratch/deb/usr/share/man/man1/kelconf.1.gz" || fail "the manual page is not gzip'd"
    grep -q '^Copyright: .*the kelconf developers' "$scratch/deb/usr/share/doc/kelconf/copyright" ||
        fail "the copyright file names no holder"
    lint="$(lintian --fail-on error "$deb" 2>&1)" || fail "lintian reports errors"
    grep -v 'root privileges' <<<"$lint" || true
fi

if [ "$failures" -ne 0 ]; then
    echo "check_packaging: $failures check(s) failed" >&2
    exit 1
fi
echo "check_packaging: installation, manual page, completion and package are as they should be"

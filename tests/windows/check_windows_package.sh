#!/usr/bin/env bash
# Checks the zip that cpack made in a Windows build: kelconf.exe, the README and the
# manual page as text, and no DLL.
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR}"
zip_file="$(ls "$build"/kelconf-*-windows-x64.zip)"
listing="$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip_file")"
for name in kelconf.exe README.md kelconf.txt; do
    if ! grep -q "/$name\$" <<<"$listing"; then
        echo "$zip_file lacks $name" >&2
        exit 1
    fi
done
if grep -qi '\.dll$' <<<"$listing"; then
    echo "$zip_file holds a DLL" >&2
    exit 1
fi
python3 - "$zip_file" <<'PY'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
manual = next(n for n in archive.namelist() if n.endswith("/kelconf.txt"))
text = archive.read(manual).decode("utf-8")
if "kelconf" not in text or "\x1b" in text or "\b" in text:
    sys.exit(f"{manual} is no plain text manual page")
if text.count("\n") != text.count("\r\n"):
    sys.exit(f"{manual} has line ends other than CR LF")
if "LOCALAPPDATA" not in text or "XDG_CONFIG_HOME/" in text or "~/.dosbox" in text:
    sys.exit(f"{manual} names no Windows places, or names those of Linux")
PY
echo "$zip_file: kelconf.exe, README.md and kelconf.txt"

#!/usr/bin/env python3
"""Writes the seeds of the fat_image fuzz target: small disk images made with mkfs.fat,
sfdisk, qemu-img and mtools, each in the target's short form (the image's size in
sectors, then each sector that is not all zeros, after its number).

    tests/fuzz/make_fat_image_seeds.py tests/fuzz/corpus/fat_image
"""
import os
import struct
import subprocess
import sys
import tempfile

SECTOR = 512


def run(command, **kwargs):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", PATH=os.environ["PATH"] + ":/usr/sbin:/sbin")
    subprocess.run(command, shell=True, check=True, env=env, stdout=subprocess.DEVNULL, **kwargs)


def short_form(path):
    data = open(path, "rb").read()
    sectors = (len(data) + SECTOR - 1) // SECTOR
    out = struct.pack("<I", sectors)
    for number in range(sectors):
        sector = data[number * SECTOR:(number + 1) * SECTOR]
        if sector.strip(b"\0"):
            out += struct.pack("<I", number) + sector.ljust(SECTOR, b"\0")
    return out


def fill(image, offset=0):
    target = f"{image}@@{offset}"
    with tempfile.NamedTemporaryFile() as source:
        source.write(bytes(range(256)) * 12)
        source.flush()
        run(f"mmd -i '{target}' ::KEL")
        run(f"mcopy -i '{target}' '{source.name}' ::KEL/KEL.COM")
        run(f"echo ARJ | mcopy -i '{target}' - ::KEL/KEL.CFG")
        run(f"echo long | mcopy -i '{target}' - '::KEL/A long name.txt'")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        def seed(name, path):
            open(os.path.join(folder, name), "wb").write(short_form(path))

        floppy = os.path.join(work, "floppy.img")
        run(f"mkfs.fat -C -F 12 '{floppy}' 360")
        fill(floppy)
        seed("floppy_fat12", floppy)

        vhd = os.path.join(work, "floppy.vhd")
        run(f"qemu-img convert -O vpc -o subformat=fixed,force_size=on '{floppy}' '{vhd}'")
        seed("fixed_vhd", vhd)

        disk = os.path.join(work, "disk.img")
        run(f"truncate -s 48M '{disk}'")
        run(f"printf 'label: dos\\nstart=64, size=16384, type=6\\nstart=16448, type=5\\n"
            f"start=16512, type=c\\n' | sfdisk -q '{disk}'")
        run(f"mkfs.fat -F 16 -s 1 --offset 64 '{disk}' 8192")
        fill(disk, 64 * SECTOR)
        run(f"mkfs.fat -F 32 -s 1 --offset 16512 '{disk}' {(98304 - 16512) // 2}")
        fill(disk, 16512 * SECTOR)
        seed("mbr_fat16_and_logical_fat32", disk)


if __name__ == "__main__":
    main()

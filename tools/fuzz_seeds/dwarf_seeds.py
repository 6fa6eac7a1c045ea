#!/usr/bin/env python3
"""Writes the seeds of the DWARF readers' fuzz target (tests/fuzz/seeds/dwarf_reader) from the
GCC-built fixture programs: the debugging sections of each program in the fuzz body's layout,
a head of eight u32 lengths and then .debug_info, .debug_abbrev, .debug_loc, .debug_str,
.debug_line, .debug_srcinfo, .debug_sfnames and .line (see tests/fuzz/dwarf_reader_fuzz.h).

Run from the repository root: tools/fuzz_seeds/dwarf_seeds.py
"""
import os
import struct
import sys

SECTIONS = [".debug_info", ".debug_abbrev", ".debug_loc", ".debug_str", ".debug_line",
            ".debug_srcinfo", ".debug_sfnames", ".line"]
PROGRAMS = {
    "types_O0": "tests/fixtures/programs/types_O0.elf",
    "calls_O2": "tests/fixtures/programs/calls_O2.elf",
    "demo": "run/demo/demo.elf",
}
OUT = "tests/fuzz/seeds/dwarf_reader"


def sections_of(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x7fELF" or data[4] != 1 or data[5] != 1:
        sys.exit(f"{path}: not a 32-bit little-endian ELF file")
    shoff, = struct.unpack_from("<I", data, 32)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 46)
    headers = [struct.unpack_from("<IIIIII", data, shoff + i * shentsize) for i in range(shnum)]
    names = headers[shstrndx]
    found = {}
    for name, kind, _flags, _addr, offset, size in headers:
        end = data.index(b"\0", names[4] + name)
        text = data[names[4] + name:end].decode()
        if kind != 8:  # NOBITS has no contents
            found[text] = data[offset:offset + size]
    return found


def main():
    os.makedirs(OUT, exist_ok=True)
    for seed, path in PROGRAMS.items():
        found = sections_of(path)
        parts = [found.get(name, b"") for name in SECTIONS]
        head = b"".join(struct.pack("<I", len(p)) for p in parts)
        with open(os.path.join(OUT, seed + ".dwarf"), "wb") as out:
            out.write(head + b"".join(parts))


if __name__ == "__main__":
    main()

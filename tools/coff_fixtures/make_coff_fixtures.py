#!/usr/bin/env python3
"""Writes the COFF fixture programs of tests/fixtures/coff/ (also the seeds of the COFF fuzz
target, tests/fuzz/seeds/coff_loader), one per feature of the symbol table, with
coff_writer.py. Each program's C-level meaning is in the comment of the function that makes it;
the reader tests check exactly those facts.

Beside each program it writes GNU objdump's reading of it (NAME.objdump.txt, from
`objdump -b pe-i386 -h -t`: the host's objdump reads this layout as the i386 COFF of PE object
files), an independent check of the files that the tests compare with.

Usage: tools/coff_fixtures/make_coff_fixtures.py [output directory]
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from coff_writer import *  # noqa: E402,F401,F403

TEXT = 0x100000
DATA = 0x100200


def code(n, seed):
    return bytes((seed + 7 * i) & 0xFF for i in range(n))


def file_entry(c, name):
    """A C_FILE entry; its value is set to the next file entry's index by link_files."""
    return c.add(".file", 0, -2, 0, C_FILE, [aux_file(name)])


def link_files(c, files):
    for a, b in zip(files, files[1:] + [0]):
        c.symbol_at(a).value = b


def function(c, name, address, size, lines=None, storage=C_EXT, returns=T_INT):
    """A function symbol with its auxiliary entry (size, line pointer)."""
    index = c.add(name, address, 1, derived(returns, DT_FCN), storage,
                  [aux_function(0, size, 0, 0)])
    return index


def symbols_program():
    """symbols.c: .text at 0x100000 (64 bytes), .data run at 0x3FFE000 but loaded at its
    physical address 0x100200 (32 bytes), .rodata at 0x8000 (a virtual address in the load
    range, so written there; its physical address 0x100300 is not used), .bss without data.
      int main(void)       at 0x100000, size 0x20
      __start              a label at 0x100010
      int counter          at 0x100200
      unsigned char limit  at 0x100204
      int a_rather_long_global_name at 0x100208 (its name in the string table)
      static int hidden    at 0x10020C
    """
    c = CoffFile()
    c.add_section(".text", TEXT, code(0x40, 1))
    c.add_section(".data", 0x3FFE000, code(0x20, 2), physical=DATA)
    c.add_section(".rodata", 0x8000, code(0x10, 3), physical=0x100300)
    c.sections.append([".bss", 0x100400, 0x100400, b"", []])
    f = file_entry(c, "symbols.c")
    c.add(".text", TEXT, 1, T_NULL, C_STAT, [aux_tag()])
    function(c, "_main", TEXT, 0x20)
    c.add("__start", TEXT + 0x10, 1, T_NULL, C_EXT)
    c.add("_counter", DATA, 2, T_INT, C_EXT)
    c.add("_limit", DATA + 4, 2, T_UCHAR, C_EXT)
    c.add("_a_rather_long_global_name", DATA + 8, 2, T_INT, C_EXT)
    c.add("_hidden", DATA + 12, 2, T_INT, C_STAT)
    link_files(c, [f])
    return c.build()


def structs_program():
    """structs.c:
      typedef int T_int;                      (at index 2, right before the tag at index 3)
      struct point { int x; int y; };         (8 bytes)
      struct node { struct point p; struct node *next; unsigned flag:1; unsigned kind:3;
                    char name[6]; };          (24 bytes)
      union value { int i; char c; };         (4 bytes)
      typedef struct point Point;
      struct point origin;                    at 0x100200
      struct node *list;                      at 0x100208
      union value v;                          at 0x10020C
      struct halves { unsigned lo:16; unsigned hi:16;      (lo and hi fill the first word
                      unsigned wide:20; unsigned cross:13; };  exactly; cross does not fit
                                              behind wide and takes the third: 12 bytes)
      struct halves h;                        at 0x100210
    """
    c = CoffFile()
    c.add_section(".data", DATA, code(0x20, 4))
    f = file_entry(c, "structs.c")
    assert c.add("T_int", 0, -2, T_INT, C_TPDEF) == 2
    point = c.add("point", 0, -2, T_STRUCT, C_STRTAG, [aux_tag(size=8)])
    assert point == 3
    c.add("x", 0, -2, T_INT, C_MOS)
    c.add("y", 4, -2, T_INT, C_MOS)
    c.add(".eos", 8, -2, T_NULL, C_EOS, [aux_tag(tagndx=point, size=8)])
    node = c.next_index()
    c.add("node", 0, -2, T_STRUCT, C_STRTAG, [aux_tag(size=24)])
    c.add("p", 0, -2, T_STRUCT, C_MOS, [aux_tag(tagndx=point, size=8)])
    c.add("next", 8, -2, derived(T_STRUCT, DT_PTR), C_MOS, [aux_tag(tagndx=node, size=24)])
    c.add("flag", 96, -2, T_UINT, C_FIELD, [aux_tag(size=1)])
    c.add("kind", 97, -2, T_UINT, C_FIELD, [aux_tag(size=3)])
    c.add("name", 16, -2, derived(T_CHAR, DT_ARY), C_MOS, [aux_tag(size=6, dimensions=(6,))])
    c.add(".eos", 24, -2, T_NULL, C_EOS, [aux_tag(tagndx=node, size=24)])
    value = c.add("value", 0, -2, T_UNION, C_UNTAG, [aux_tag(size=4)])
    c.add("i", 0, -2, T_INT, C_MOU)
    c.add("c", 0, -2, T_CHAR, C_MOU)
    c.add(".eos", 4, -2, T_NULL, C_EOS, [aux_tag(tagndx=value, size=4)])
    c.add("Point", 0, -2, T_STRUCT, C_TPDEF, [aux_tag(tagndx=point, size=8)])
    c.add("_origin", DATA, 1, T_STRUCT, C_EXT, [aux_tag(tagndx=point, size=8)])
    c.add("_list", DATA + 8, 1, derived(T_STRUCT, DT_PTR), C_EXT, [aux_tag(tagndx=node)])
    c.add("_v", DATA + 12, 1, T_UNION, C_EXT, [aux_tag(tagndx=value, size=4)])
    halves = c.add("halves", 0, -2, T_STRUCT, C_STRTAG, [aux_tag(size=12)])
    c.add("lo", 0, -2, T_UINT, C_FIELD, [aux_tag(size=16)])
    c.add("hi", 16, -2, T_UINT, C_FIELD, [aux_tag(size=16)])
    c.add("wide", 32, -2, T_UINT, C_FIELD, [aux_tag(size=20)])
    c.add("cross", 64, -2, T_UINT, C_FIELD, [aux_tag(size=13)])
    c.add(".eos", 12, -2, T_NULL, C_EOS, [aux_tag(tagndx=halves, size=12)])
    c.add("_h", DATA + 16, 1, T_STRUCT, C_EXT, [aux_tag(tagndx=halves, size=12)])
    link_files(c, [f])
    return c.build()


def enums_program():
    """enums.c:
      enum color { RED, GREEN = 5, BLUE, DARK = -1 };
      enum color shade;                       at 0x100200
    """
    c = CoffFile()
    c.add_section(".data", DATA, code(0x10, 5))
    f = file_entry(c, "enums.c")
    color = c.add("color", 0, -2, T_ENUM, C_ENTAG, [aux_tag(size=4)])
    c.add("RED", 0, -2, T_MOE, C_MOE)
    c.add("GREEN", 5, -2, T_MOE, C_MOE)
    c.add("BLUE", 6, -2, T_MOE, C_MOE)
    c.add("DARK", -1, -2, T_MOE, C_MOE)
    c.add(".eos", 4, -2, T_NULL, C_EOS, [aux_tag(tagndx=color, size=4)])
    c.add("_shade", DATA, 1, T_ENUM, C_EXT, [aux_tag(tagndx=color, size=4)])
    link_files(c, [f])
    return c.build()


def arrays_program():
    """arrays.c:
      int grid[2][3];                         at 0x100200 (24 bytes)
      int *ptrs[4];                           at 0x100218 (16 bytes)
      char buf[10];                           at 0x100228
      short *(*handler)(void);                at 0x100234: pointer to function returning
                                              pointer to short
    """
    c = CoffFile()
    c.add_section(".data", DATA, code(0x40, 6))
    f = file_entry(c, "arrays.c")
    c.add("_grid", DATA, 1, derived(T_INT, DT_ARY, DT_ARY), C_EXT,
          [aux_tag(size=24, dimensions=(2, 3))])
    c.add("_ptrs", DATA + 0x18, 1, derived(T_INT, DT_ARY, DT_PTR), C_EXT,
          [aux_tag(size=16, dimensions=(4,))])
    c.add("_buf", DATA + 0x28, 1, derived(T_CHAR, DT_ARY), C_EXT,
          [aux_tag(size=10, dimensions=(10,))])
    c.add("_handler", DATA + 0x34, 1, derived(T_SHORT, DT_PTR, DT_FCN, DT_PTR), C_EXT)
    link_files(c, [f])
    return c.build()


def lines_program():
    """lines.c, then empty.c (no symbols of its own), then other.c:
      lines.c:
        int add(int a, register int b)        at 0x100000, size 0x20, first line 10
        {                                     line 11 at 0x100004
          {  int t; register int r;           block 0x100008 to 0x100010
             ...                              line 12 and 13 both at 0x100008, 14 at 0x100010
          }
        }                                     .ef at 0x10001F
        static int helper(void)               at 0x100020, size 0x10, first line 20,
                                              a line entry 27 at its start (the function's
                                              first line stays 21 there), line 21 at
                                              0x100024; .ef at 0x10002F
        static int count;                     at 0x100204, after the functions
      other.c:
        static int data;                      at 0x100200
        int tail(void)                        at 0x100030, size 0x10, no line numbers: its
                                              block and locals are passed over
        __start                               at 0x100000
    """
    c = CoffFile()
    c.add_section(".text", TEXT, code(0x40, 7))
    c.add_section(".data", DATA, code(0x10, 8))
    f1 = file_entry(c, "lines.c")
    add = function(c, "_add", TEXT, 0x20)
    bf = c.add(".bf", TEXT, 1, T_NULL, C_FCN, [aux_tag(lnno=10)])
    c.add("a", 4, -1, T_INT, C_ARG)
    c.add("b", 7, -1, T_INT, C_REGPARM)
    bb = c.add(".bb", TEXT + 8, 1, T_NULL, C_BLOCK, [aux_tag(lnno=12)])
    c.add("t", 0xFFFFFFFC, -1, T_INT, C_AUTO)
    c.add("r", 10, -1, T_INT, C_REG)
    c.add(".eb", TEXT + 0x10, 1, T_NULL, C_BLOCK, [aux_tag(lnno=14)])
    c.set_end_index(bb, c.next_index())
    c.add(".ef", TEXT + 0x1F, 1, T_NULL, C_FCN, [aux_tag(lnno=15)])
    c.set_end_index(bf, c.next_index())
    c.add_lines(1, add, [(TEXT + 4, 2), (TEXT + 8, 3), (TEXT + 8, 4), (TEXT + 0x10, 5)])
    helper = function(c, "_helper", TEXT + 0x20, 0x10, storage=C_STAT)
    bf = c.add(".bf", TEXT + 0x20, 1, T_NULL, C_FCN, [aux_tag(lnno=20)])
    c.add(".ef", TEXT + 0x2F, 1, T_NULL, C_FCN, [aux_tag(lnno=22)])
    c.set_end_index(bf, c.next_index())
    c.add_lines(1, helper, [(TEXT + 0x20, 7), (TEXT + 0x24, 2)])
    c.add("_count", DATA + 4, 2, T_INT, C_STAT)
    f2 = file_entry(c, "empty.c")
    f3 = file_entry(c, "other.c")
    c.add("_data", DATA, 2, T_INT, C_STAT)
    function(c, "_tail", TEXT + 0x30, 0x10)
    bf = c.add(".bf", TEXT + 0x30, 1, T_NULL, C_FCN, [aux_tag(lnno=30)])
    c.add("u", 0xFFFFFFFC, -1, T_INT, C_AUTO)
    c.add(".ef", TEXT + 0x3F, 1, T_NULL, C_FCN, [aux_tag(lnno=31)])
    c.set_end_index(bf, c.next_index())
    c.add("__start", TEXT, 1, T_NULL, C_EXT)
    link_files(c, [f1, f2, f3])
    return c.build()


PROGRAMS = {
    "symbols": symbols_program,
    "structs": structs_program,
    "enums": enums_program,
    "arrays": arrays_program,
    "lines": lines_program,
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests/fixtures/coff")
    os.makedirs(out, exist_ok=True)
    objdump = shutil.which("objdump")
    for name, make in PROGRAMS.items():
        path = os.path.join(out, name + ".cof")
        with open(path, "wb") as f:
            f.write(make())
        if objdump:
            # Run from the output directory, so that the dump names the file as the repository
            # does.
            text = subprocess.run([objdump, "-b", "pe-i386", "-h", "-t", name + ".cof"], cwd=out,
                                  check=True, capture_output=True, text=True).stdout
            text = text.replace(name + ".cof:", "tests/fixtures/coff/" + name + ".cof:")
            with open(os.path.join(out, name + ".objdump.txt"), "w") as f:
                f.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds the disassembler's reference data from GNU objdump (v850-elf, -m v850e).

Every first halfword 0000-FFFF is disassembled with a spread of second halfwords (and third
and fourth ones for the 48- and 64-bit forms); the extended-opcode space (hw1 bits 10-5 all
set) gets every sub-opcode for a few register combinations. Each case sits at the start of a
16-byte slot whose last 8 bytes are zero, so objdump falls back into step (zero halfwords are
NOPs) before the next slot whatever it made of the case.

objdump's text is brought into a canonical form that does not depend on syntax (see
CANONICAL FORM below); the test brings the debugger's own text into the same form.

Output, one line per distinct instruction, sorted:
    <halfwords objdump consumed, 4 hex digits each, separated by blanks> TAB <canonical text>
The halfwords listed are exactly the instruction's length as objdump decoded it; the
disassembly did not depend on any halfword after them. Invalid encodings (objdump's .short or
.long) list the halfwords objdump skipped and have the text "????".

CANONICAL FORM
    mnemonic in lower case; a blank; operands separated by "," without blanks.
    registers rN (no aliases); system registers by their first objdump name (eipc, psw, sr6,
    ...); numbers in signed 32-bit decimal; branch and jump targets as "@" and the signed
    distance from the instruction; conditional mnemonics as setf/N, sasf/N, cmov/N and b/N with
    the 4-bit condition code N (the condition operand dropped); PREPARE and DISPOSE register
    lists as the 12-bit list field value (hw2 bits 15-5 as bits 10-0, hw1 bit 0 as bit 11);
    DISPOSE without a jump register ([r0]) has no third operand.

Usage: gen_disasm_golden.py [--objdump PATH] [--jobs N] [--seed N] OUTPUT
(--seed picks other random halfwords; the committed file uses the default.)
"""

import argparse
import concurrent.futures
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

DEFAULT_OBJDUMP = os.path.expanduser("~/.cache/v850-toolchain/v850/bin/v850-elf-objdump")
SLOT_BYTES = 16
SEED = 0x850E

REGISTER_ALIASES = {"zero": 0, "hp": 2, "sp": 3, "gp": 4, "tp": 5, "ep": 30, "lp": 31}
CONDITIONS = {"v": 0, "c/l": 1, "z": 2, "nh": 3, "s/n": 4, "t": 5, "lt": 6, "le": 7, "nv": 8,
              "nc/nl": 9, "nz": 10, "h": 11, "ns/p": 12, "sa": 13, "ge": 14, "gt": 15}
BRANCHES = {"bv": 0, "bl": 1, "bc": 1, "be": 2, "bz": 2, "bnh": 3, "bn": 4, "br": 5, "blt": 6,
            "ble": 7, "bnv": 8, "bnl": 9, "bnc": 9, "bne": 10, "bnz": 10, "bh": 11, "bp": 12,
            "bsa": 13, "bge": 14, "bgt": 15}
# Register -> bit of the 12-bit PREPARE/DISPOSE list field (found by encoding one bit at a time).
LIST_BIT = {31: 0, 29: 1, 28: 2, 23: 3, 22: 4, 21: 5, 20: 6, 27: 7, 26: 8, 25: 9, 24: 10, 30: 11}

# Sub-opcodes of the extended format (hw2 bits 10-0) worth covering for every hw1.
EXTENDED_SUBOPS = [0x000, 0x020, 0x040, 0x080, 0x0A0, 0x0C0, 0x0E0, 0x0E2, 0x0E4, 0x0E6,
                   0x100, 0x120, 0x140, 0x144, 0x146, 0x160, 0x200, 0x220, 0x222, 0x240,
                   0x242, 0x280, 0x282, 0x2C0, 0x2C2, 0x300, 0x320, 0x340, 0x342, 0x344]
# First halfwords whose extended sub-opcode space is swept completely.
SWEPT_EXTENDED = [0x07E0, 0x0FE3, 0x57EA, 0x87E0, 0xFFFF, 0xF7F0]


def int32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def second_halfwords(hw1, rng):
    """The (hw2, hw3, hw4) variants tried for one first halfword."""
    group = (hw1 >> 5) & 0x3F
    r = lambda: rng.getrandbits(16)
    cases = [(0x0000, r(), r()), (0xFFFF, r(), r())]
    if group < 0x30:  # 16-bit formats: the second halfword must not matter
        return cases + [(r(), r(), r())]
    cases += [(r() & ~1, r(), r()), (r() | 1, r(), r())]  # bit 0 selects LD.W, ST.W, LD.BU
    if group == 0x31 and hw1 >> 11 == 0:  # MOV imm32: hw3 matters
        cases += [(r(), r(), r()) for _ in range(4)] + [(0xFFFF, 0xFFFF, 0)]
    if group == 0x3C and hw1 >> 11 == 0:  # PREPARE: hw2 bits 4-0 select the form
        for low in (0x01, 0x03, 0x0B, 0x13, 0x1B, 0x05, 0x07, 0x1F):
            cases += [((r() & ~0x1F) | low, r(), r()) for _ in range(2)]
        cases += [(0x000B, 0xFFF0, 0), (0x0013, 0x8000, 0), (0x001B, 0x0000, 0x8000)]
    if group == 0x32 and hw1 >> 11 == 0:  # DISPOSE
        cases += [((r() & ~0x1F) | (r() & 0x1F), 0, 0) for _ in range(8)]
        cases += [(r() & ~0x1F, 0, 0) for _ in range(4)]
    if group == 0x3F:  # extended format: a rotation of the known sub-opcodes
        for k in range(8):
            subop = EXTENDED_SUBOPS[(hw1 * 8 + k) % len(EXTENDED_SUBOPS)]
            hw2 = (r() & 0xF800) | subop
            if subop in (0x240, 0x242):
                hw2 |= r() & 0x3C  # MUL/MULU imm9 high bits
            if subop in (0x300, 0x320):
                hw2 |= r() & 0x1E  # CMOV condition
            cases.append((hw2, r(), r()))
    if hw1 in SWEPT_EXTENDED:
        cases += [(((i * 7) % 32) << 11 | i, 0, 0) for i in range(0x800)]
    return cases


def all_cases(seed):
    rng = random.Random(seed)
    cases = []
    for hw1 in range(0x10000):
        for hw2, hw3, hw4 in second_halfwords(hw1, rng):
            cases.append((hw1, hw2, hw3, hw4))
    return cases


def run_objdump(objdump, cases, vma):
    """objdump's (text, consumed halfwords) for each case, the first at address `vma`."""
    data = bytearray()
    for case in cases:
        data += struct.pack("<4H", *case) + bytes(SLOT_BYTES - 8)
    with tempfile.NamedTemporaryFile(suffix=".bin") as blob:
        blob.write(data)
        blob.flush()
        listing = subprocess.run(
            [objdump, "-z", "-D", "-b", "binary", "-m", "v850e", "--adjust-vma=0x%x" % vma,
             blob.name], check=True, capture_output=True, text=True).stdout
    starts = []  # (address, text) of every instruction line
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) < 3 or not re.fullmatch(r"\s*[0-9a-f]+:", fields[0]):
            continue
        starts.append((int(fields[0].strip()[:-1], 16), "\t".join(fields[2:]).strip()))
    results = {}
    for (address, text), (next_address, _) in zip(starts, starts[1:] + [(None, None)]):
        if (address - vma) % SLOT_BYTES == 0:
            end = next_address if next_address is not None else address + 2
            results[(address - vma) // SLOT_BYTES] = (text, (end - address) // 2)
    return [results[i] for i in range(len(cases))]


def register(token):
    if token in REGISTER_ALIASES:
        return REGISTER_ALIASES[token]
    m = re.fullmatch(r"r(\d+)", token)
    if not m:
        raise ValueError("not a register: %r" % token)
    return int(m.group(1))


def number(token):
    return int32(int(token, 0))


def register_list(text):
    m = re.fullmatch(r"\{(.*)\}", text)
    bits = 0
    for item in filter(None, (s.strip() for s in m.group(1).split(","))):
        ends = [register(s.strip()) for s in item.split(" - ")]
        for reg in range(ends[0], ends[-1] + 1):
            bits |= 1 << LIST_BIT[reg]
    return bits


def operand(token):
    """Canonical form of an ordinary operand."""
    m = re.fullmatch(r"(-?(?:0x)?[0-9a-f]*)\[(\w+)\]", token)
    if m:
        disp = str(number(m.group(1))) if m.group(1) else ""
        return "%s[r%d]" % (disp, register(m.group(2)))
    if re.fullmatch(r"-?(0x[0-9a-f]+|\d+)", token):
        return str(number(token))
    if "/" in token or token.startswith("sr"):
        return token.split("/")[0]
    try:
        return "r%d" % register(token)
    except ValueError:
        return token  # a system register name


def canonical(text, address):
    mnemonic, _, rest = text.partition("\t")
    mnemonic = mnemonic.strip()
    rest = rest.strip()
    if mnemonic.startswith("."):
        return "????"
    if mnemonic in ("prepare", "dispose"):
        m = re.fullmatch(r"(?:(\S+), )?(\{[^}]*\})(.*)", rest)
        head, reglist, tail = m.group(1), m.group(2), m.group(3)
        tail = [t.strip() for t in tail.split(",") if t.strip()]
        ops = ([operand(head)] if head else []) + [str(register_list(reglist))]
        ops += [operand(t) for t in tail]
        if mnemonic == "dispose" and ops[-1] == "r0":
            ops.pop()
        return mnemonic + " " + ",".join(ops)
    ops = [t.strip() for t in rest.split(", ")] if rest else []
    if mnemonic in BRANCHES:
        mnemonic = "b/%d" % BRANCHES[mnemonic]
    if mnemonic in ("setf", "sasf", "cmov"):
        mnemonic = "%s/%d" % (mnemonic, CONDITIONS[ops.pop(0)])
    if mnemonic.startswith("b/") or mnemonic in ("jr", "jarl"):
        ops[0] = "@%d" % int32(int(ops[0], 16) - address)
        return mnemonic + " " + ",".join(ops[:1] + [operand(t) for t in ops[1:]])
    ops = [operand(t) for t in ops]
    return mnemonic + (" " + ",".join(ops) if ops else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--objdump", default=DEFAULT_OBJDUMP)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("output")
    args = parser.parse_args()

    cases = all_cases(args.seed)
    chunk = 1 << 15
    chunks = [cases[i:i + chunk] for i in range(0, len(cases), chunk)]
    # Every chunk starts at address 0x100000 so that targets stay far from address 0.
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda c: run_objdump(args.objdump, c, 0x100000), chunks))

    lines = {}
    for chunk_cases, chunk_results in zip(chunks, results):
        for index, (case, (text, length)) in enumerate(zip(chunk_cases, chunk_results)):
            key = case[:max(length, 1)]
            line = canonical(text, 0x100000 + index * SLOT_BYTES)
            if lines.setdefault(key, line) != line:
                sys.exit("objdump text depends on halfwords beyond the instruction: %s: %r %r"
                         % (" ".join("%04x" % h for h in case), lines[key], line))

    version = subprocess.run([args.objdump, "--version"], capture_output=True,
                             text=True).stdout.splitlines()[0]
    with open(args.output, "w") as out:
        out.write("# V850E disassembly reference from %s, -m v850e, canonical form.\n" % version)
        out.write("# Rebuild: tools/disasm_golden/gen_disasm_golden.py OUTPUT\n")
        for key in sorted(lines):
            out.write("%s\t%s\n" % (" ".join("%04x" % h for h in key), lines[key]))
    print("%d cases, %d lines" % (len(cases), len(lines)))


if __name__ == "__main__":
    main()

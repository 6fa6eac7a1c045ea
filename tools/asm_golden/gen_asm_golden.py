#!/usr/bin/env python3
"""Builds the line assembler's reference data from GNU as (v850-elf, -mv850e).

Each case is one instruction written twice: in the debugger's syntax (the form its disassembler
prints: hexadecimal numbers without a prefix, absolute branch targets, the condition in the
mnemonic, PREPARE and DISPOSE register lists as the 12-bit list field, the register forms of
SET1/CLR1/NOT1/TST1 with the address register first) and in GNU as syntax. GNU as assembles the
cases into 16-byte slots of one section, with a label before and after each, so that the bytes
and the length of every case are known.

Output, one line per case, in the order of the table:
    <address> TAB <debugger line> TAB <GNU as line> TAB <halfwords, 4 hex digits each, blank
    separated>
The address is where the debugger assembles the line (branch targets are relative to it).

Usage: gen_asm_golden.py [--as PATH] [--objcopy PATH] [--nm PATH] OUTPUT
"""

import argparse
import os
import subprocess
import sys
import tempfile

TOOLCHAIN = os.path.expanduser("~/.cache/v850-toolchain/v850/bin")
BASE = 0x00100000
SLOT_BYTES = 16

# Register -> bit of the 12-bit PREPARE/DISPOSE list field.
LIST_BIT = {31: 0, 29: 1, 28: 2, 23: 3, 22: 4, 21: 5, 20: 6, 27: 7, 26: 8, 25: 9, 24: 10, 30: 11}

# The debugger's condition names and the GNU as spelling of the same code.
CONDITIONS = [("GT", "gt"), ("GE", "ge"), ("LT", "lt"), ("LE", "le"), ("H", "h"), ("NL", "nl"),
              ("L", "l"), ("NH", "nh"), ("E", "e"), ("NE", "ne"), ("V", "v"), ("NV", "nv"),
              ("N", "n"), ("P", "p"), ("C", "c"), ("NC", "nc"), ("Z", "z"), ("NZ", "nz"),
              ("SA", "sa"), ("", "t")]

BRANCHES = ["bv", "bc", "bl", "bz", "be", "bnh", "bn", "br", "blt", "ble", "bnv", "bnc", "bnl",
            "bnz", "bne", "bh", "bp", "bsa", "bge", "bgt"]


def reglist(registers):
    """(debugger list field in hexadecimal, GNU as list) for a set of registers."""
    field = 0
    for r in registers:
        field |= 1 << LIST_BIT[r]
    return "%X" % field, "{" + ", ".join("r%d" % r for r in sorted(registers)) + "}"


def cases():
    """(debugger line, GNU as line, branch offset or None); {T} stands for the target."""
    c = []
    add = lambda ours, gas, offset=None: c.append((ours, gas, offset))
    # Two registers.
    for i, name in enumerate(["MOV", "ADD", "SUB", "SUBR", "CMP", "OR", "AND", "XOR", "NOT",
                              "SATADD", "SATSUB", "SATSUBR", "TST", "MULH", "DIVH", "SHL",
                              "SHR", "SAR"]):
        r1, r2 = (i + 1) % 32, (2 * i + 3) % 32 or 1
        add("%s r%d,r%d" % (name, r1, r2), "%s r%d, r%d" % (name.lower(), r1, r2))
    add("NOP", "nop")
    add("MOV sp,gp", "mov sp, gp")
    add("add zero,hp", "add zero, hp")
    add("Mov TP,EP", "mov tp, ep")
    add("OR r31,lp", "or r31, lp")
    # Immediate 5 bits.
    add("MOV 5,r2", "mov 5, r2")
    add("MOV -10,r31", "mov -16, r31")
    add("MOV F,lp", "mov 15, lp")
    add("ADD 5,r2", "add 5, r2")
    add("ADD -1,r3", "add -1, r3")
    add("CMP -10,r4", "cmp -16, r4")
    add("MULH 7,r5", "mulh 7, r5")
    add("SATADD -5,r6", "satadd -5, r6")
    add("SHL 1F,r1", "shl 31, r1")
    add("SHR 0,r2", "shr 0, r2")
    add("SAR 10,r3", "sar 16, r3")
    # MOV beyond 16 bits, and into r0: the 32-bit form.
    add("MOV 12345,r5", "mov 0x12345, r5")
    add("MOV -80000000,r6", "mov -0x80000000, r6")
    add("MOV FFFF0000,r7", "mov 0xffff0000, r7")
    add("MOV 0x7FFFFFFF,r8", "mov 0x7fffffff, r8")
    add("MOV 1234,r0", "mov 0x1234, r0")
    add("MOV 5,r0", "mov 5, r0")
    # Immediate 16 bits.
    add("MOVEA -10,r3,r3", "movea -16, r3, r3")
    add("MOVEA 7FFF,r1,r2", "movea 0x7fff, r1, r2")
    add("ADDI -8000,sp,sp", "addi -0x8000, sp, sp")
    add("ORI FFFF,r1,r2", "ori 0xffff, r1, r2")
    add("ANDI 8000,r3,r4", "andi 0x8000, r3, r4")
    add("XORI 1234,r5,r6", "xori 0x1234, r5, r6")
    add("MOVHI FFFF,r0,r7", "movhi 0xffff, r0, r7")
    add("MOVHI 0,r1,r8", "movhi 0, r1, r8")
    add("MULHI -1,r8,r9", "mulhi -1, r8, r9")
    add("MULHI 7FFF,r8,r9", "mulhi 0x7fff, r8, r9")
    add("SATSUBI 7FFF,r10,r11", "satsubi 0x7fff, r10, r11")
    add("SATSUBI -8000,r12,r13", "satsubi -0x8000, r12, r13")
    # The 16-bit field taken as a signed value or as a bit pattern, in every row.
    add("MOVEA FFFF,r0,r5", "movea 0xffff, r0, r5")
    add("MOVEA 8000,r1,r2", "movea 0x8000, r1, r2")
    add("ADDI FFFF,r1,r2", "addi 0xffff, r1, r2")
    add("MULHI 8000,r3,r6", "mulhi 0x8000, r3, r6")
    add("MULHI FFFF,r7,r24", "mulhi 0xffff, r7, r24")
    add("SATSUBI FFFF,r1,r2", "satsubi 0xffff, r1, r2")
    add("ORI -1,r1,r2", "ori -1, r1, r2")
    add("ORI -8000,r3,r4", "ori -0x8000, r3, r4")
    add("ANDI -1,r5,r6", "andi -1, r5, r6")
    add("XORI -7FFF,r7,r8", "xori -0x7fff, r7, r8")
    add("MOVHI -1,r0,r9", "movhi -1, r0, r9")
    # Conditional branches: every name, and the ends of the displacement.
    offsets = [0x20, -0x100, 0xFE, 0, -2, 0x80, -0x80, 0x40, 0x10, -0x10]
    for i, name in enumerate(BRANCHES):
        add("%s {T}" % name.upper(), "%s {T}" % name, offsets[i % len(offsets)])
    # Jumps.
    add("JARL {T},lp", "jarl {T}, lp", 0x1000)
    add("JARL {T},r10", "jarl {T}, r10", -0x200000)
    add("JARL {T},r1", "jarl {T}, r1", 0x1FFFFE)
    add("JARL {T},r31", "jarl {T}, r31", -2)
    add("JR {T}", "jr {T}", 0x1234)
    add("JR {T}", "jr {T}", -0x10000)
    add("JMP [r5]", "jmp [r5]")
    add("JMP [lp]", "jmp [lp]")
    # Short loads and stores.
    add("SLD.B 7F[ep],r5", "sld.b 0x7f[ep], r5")
    add("SLD.B 0[r30],r1", "sld.b 0[ep], r1")
    add("SLD.H FE[ep],r6", "sld.h 0xfe[ep], r6")
    add("SLD.W FC[ep],r7", "sld.w 0xfc[ep], r7")
    add("SLD.W 4[ep],r0", "sld.w 4[ep], r0")
    add("SLD.BU F[ep],r8", "sld.bu 15[ep], r8")
    add("SLD.HU 1E[ep],r9", "sld.hu 30[ep], r9")
    add("SST.B r5,7F[ep]", "sst.b r5, 0x7f[ep]")
    add("SST.H r6,FE[ep]", "sst.h r6, 0xfe[ep]")
    add("SST.W r7,FC[ep]", "sst.w r7, 0xfc[ep]")
    add("SST.W r5,7C[ep]", "sst.w r5, 0x7c[ep]")
    # Loads and stores with a 16-bit displacement.
    add("LD.B -8000[r1],r2", "ld.b -0x8000[r1], r2")
    add("LD.B 7FFF[r3],r4", "ld.b 0x7fff[r3], r4")
    add("LD.BU 3[r1],r2", "ld.bu 3[r1], r2")
    add("LD.BU -8000[r5],r6", "ld.bu -0x8000[r5], r6")
    add("LD.BU 7FFF[r5],r6", "ld.bu 0x7fff[r5], r6")
    add("LD.BU -1[r7],r8", "ld.bu -1[r7], r8")
    add("LD.H 2[r1],r2", "ld.h 2[r1], r2")
    add("LD.H -8000[r3],r4", "ld.h -0x8000[r3], r4")
    add("LD.H 7FFE[r3],r4", "ld.h 0x7ffe[r3], r4")
    add("LD.W 14[gp],r10", "ld.w 0x14[gp], r10")
    add("LD.W 2[r1],r2", "ld.w 2[r1], r2")
    add("LD.W -4[sp],lp", "ld.w -4[sp], lp")
    add("LD.W 7FFE[r1],r2", "ld.w 0x7ffe[r1], r2")
    add("LD.HU 7FFE[r1],r2", "ld.hu 0x7ffe[r1], r2")
    add("LD.HU -2[r3],r4", "ld.hu -2[r3], r4")
    add("ST.B r2,-1[r1]", "st.b r2, -1[r1]")
    add("ST.B r5,7FFF[r6]", "st.b r5, 0x7fff[r6]")
    add("ST.H r2,-8000[r1]", "st.h r2, -0x8000[r1]")
    add("ST.H r2,7FFE[r1]", "st.h r2, 0x7ffe[r1]")
    add("ST.W lp,-4[sp]", "st.w lp, -4[sp]")
    add("ST.W r1,7FFE[r2]", "st.w r1, 0x7ffe[r2]")
    # Bit operations.
    add("SET1 3,-4[r29]", "set1 3, -4[r29]")
    add("CLR1 7,7FFF[r1]", "clr1 7, 0x7fff[r1]")
    add("NOT1 0,-8000[r2]", "not1 0, -0x8000[r2]")
    add("TST1 5,0[r3]", "tst1 5, 0[r3]")
    add("SET1 r1,[r2]", "set1 r2, [r1]")
    add("CLR1 r3,[r4]", "clr1 r4, [r3]")
    add("NOT1 r5,[r6]", "not1 r6, [r5]")
    add("TST1 r7,[r8]", "tst1 r8, [r7]")
    # Conditions in the mnemonic.
    for i, (ours, gas) in enumerate(CONDITIONS):
        add("SETF%s r%d" % (ours, i + 1), "setf %s, r%d" % (gas, i + 1))
    add("setfgt r10", "setf gt, r10")
    add("SASFNE r5", "sasf ne, r5")
    add("SASFL r6", "sasf l, r6")
    add("SASF r7", "sasf t, r7")
    add("CMOVNE r1,r2,r3", "cmov ne, r1, r2, r3")
    add("CMOV r4,r5,r6", "cmov t, r4, r5, r6")
    add("CMOVGT -10,r4,r5", "cmov gt, -16, r4, r5")
    add("CMOVZ F,r6,r7", "cmov z, 15, r6, r7")
    add("CMOVSA r8,r9,r10", "cmov sa, r8, r9, r10")
    # System registers.
    add("LDSR r5,PSW", "ldsr r5, psw")
    add("LDSR r1,eipc", "ldsr r1, eipc")
    add("LDSR r2,CTBP", "ldsr r2, ctbp")
    add("LDSR r5,DIR", "ldsr r5, dir")
    for i, name in enumerate(["EIPSW", "FEPC", "FEPSW", "ECR", "CTPC", "CTPSW", "DBPC", "DBPSW",
                              "CTBP"]):
        add("STSR %s,r%d" % (name, i + 6), "stsr %s, r%d" % (name.lower(), i + 6))
    # No operands, vectors.
    for name in ["DI", "EI", "HALT", "RETI", "CTRET", "DBRET", "DBTRAP"]:
        add(name, name.lower())
    add("TRAP 0", "trap 0")
    add("TRAP 1F", "trap 31")
    add("CALLT 0", "callt 0")
    add("CALLT 3F", "callt 63")
    # Register lists.
    for regs, imm, tail_ours, tail_gas in [
            ([20], 4, "", ""),
            (list(LIST_BIT), 0x1F, "", ""),
            ([31, 29], 0, "", ""),
            ([20], 4, ",r31", ", [r31]"),
            ([24, 25], 2, ",lp", ", [lp]")]:
        field, gas_list = reglist(regs)
        add("DISPOSE %X,%s%s" % (imm, field, tail_ours),
            "dispose %d, %s%s" % (imm, gas_list, tail_gas))
    for regs, imm, third_ours, third_gas in [
            ([20, 21, 29, 31], 4, "", ""),
            ([20, 21, 29, 31], 4, ",sp", ", sp"),
            ([30], 1, ",r3", ", sp"),
            ([20], 4, ",0", ", 0"),
            ([22, 23], 0x1F, ",-8000", ", -0x8000"),
            ([20], 0, ",10000", ", 0x10000"),
            ([28], 2, ",12345678", ", 0x12345678"),
            ([31], 3, ",-1", ", -1")]:
        field, gas_list = reglist(regs)
        add("PREPARE %s,%X%s" % (field, imm, third_ours),
            "prepare %s, %d%s" % (gas_list, imm, third_gas))
    # One register, two registers in hw2, three registers.
    for i, name in enumerate(["SWITCH", "SXB", "SXH", "ZXB", "ZXH"]):
        add("%s r%d" % (name, i + 5), "%s r%d" % (name.lower(), i + 5))
    for i, name in enumerate(["BSH", "BSW", "HSW"]):
        add("%s r%d,r%d" % (name, i + 1, i + 20), "%s r%d, r%d" % (name.lower(), i + 1, i + 20))
    for i, name in enumerate(["DIV", "DIVH", "DIVHU", "DIVU", "MUL", "MULU"]):
        r = 3 * i + 1
        add("%s r%d,r%d,r%d" % (name, r, r + 1, r + 2),
            "%s r%d, r%d, r%d" % (name.lower(), r, r + 1, r + 2))
    add("MUL -100,r1,r2", "mul -256, r1, r2")
    add("MUL FF,r3,r4", "mul 255, r3, r4")
    add("MUL 0,r5,r6", "mul 0, r5, r6")
    add("MULU 1FF,r5,r6", "mulu 511, r5, r6")
    add("MULU 12C,r1,r2", "mulu 300, r1, r2")
    add("MULU 0,r7,r8", "mulu 0, r7, r8")
    return c


def tool(directory, name, explicit):
    return explicit or os.path.join(directory, "v850-elf-" + name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--as", dest="gas", default=None)
    parser.add_argument("--objcopy", default=None)
    parser.add_argument("--nm", default=None)
    parser.add_argument("output")
    args = parser.parse_args()
    # The other tools are taken from the assembler's directory unless given.
    directory = os.path.dirname(args.gas) if args.gas else TOOLCHAIN
    gas = tool(directory, "as", args.gas)
    objcopy = tool(directory, "objcopy", args.objcopy)
    nm = tool(directory, "nm", args.nm)

    table = cases()
    lines = []
    source = ["\t.text"]
    for i, (ours, theirs, offset) in enumerate(table):
        address = BASE + i * SLOT_BYTES
        if offset is not None:
            ours = ours.replace("{T}", "%X" % (address + offset))
            theirs = theirs.replace("{T}", ". %s 0x%x" % ("-" if offset < 0 else "+", abs(offset)))
        lines.append((address, ours, theirs))
        source += ["\t.org 0x%x" % (i * SLOT_BYTES), "c%d_start:" % i, "\t" + theirs, "c%d_end:" % i]
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "cases.s")
        obj = os.path.join(work, "cases.o")
        binary = os.path.join(work, "cases.bin")
        with open(src, "w") as f:
            f.write("\n".join(source) + "\n")
        result = subprocess.run([gas, "-mv850e", src, "-o", obj], capture_output=True, text=True)
        if result.returncode != 0 or result.stderr.strip():
            sys.exit("GNU as did not take every case cleanly:\n" + result.stderr)
        subprocess.run([objcopy, "-O", "binary", "-j", ".text", obj, binary], check=True)
        symbols = {}
        for line in subprocess.run([nm, obj], check=True, capture_output=True,
                                   text=True).stdout.splitlines():
            value, _, name = line.split()
            symbols[name] = int(value, 16)
        data = open(binary, "rb").read()
        version = subprocess.run([gas, "--version"], capture_output=True,
                                 text=True).stdout.splitlines()[0]

    with open(args.output, "w") as out:
        out.write("# V850E line assembler reference from %s, -mv850e.\n" % version)
        out.write("# Rebuild: tools/asm_golden/gen_asm_golden.py OUTPUT\n")
        out.write("# address<TAB>debugger line<TAB>GNU as line<TAB>halfwords\n")
        for i, (address, ours, theirs) in enumerate(lines):
            start, end = symbols["c%d_start" % i], symbols["c%d_end" % i]
            if end <= start or (end - start) % 2 or end - start > 8:
                sys.exit("case %d (%s): %d bytes" % (i, theirs, end - start))
            halfwords = [data[a] | data[a + 1] << 8 for a in range(start, end, 2)]
            out.write("%08X\t%s\t%s\t%s\n" % (address, ours, theirs,
                                              " ".join("%04x" % h for h in halfwords)))
    print("%d cases" % len(lines))


if __name__ == "__main__":
    main()

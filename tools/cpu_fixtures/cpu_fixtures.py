#!/usr/bin/env python3
"""Builds the board CPU's fixture programs and their expected final states.

Each program (tests/fixtures/cpu/src) is built with the v850-elf cross toolchain, run in GDB's
v850 simulator up to the symbol _fixture_end, and its registers and the memory range
[_dump_start, _dump_end) are written to <name>.expected. The board's CPU test loads the same
ELF file, runs it to the same place and compares.

Where the simulator is known to be wrong the expected data carries the architecture's answer:
the MUL/MULU records of muldiv.S carry their inputs, every 64-bit product is recomputed here
with exact arithmetic, and a word the simulator got wrong is replaced; each replacement is
listed in corrections.txt next to the expected files (and as comments in the .expected file).

  cpu_fixtures.py build  OUT        compile every program into OUT/<name>.elf
  cpu_fixtures.py expect ELFS OUT   run each ELFS/<name>.elf in the simulator, write OUT/*.expected
  cpu_fixtures.py all    OUT        both, ELF files and expected data into OUT

The committed fixtures are made with `all tests/fixtures/cpu`.
"""
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC = os.path.join(ROOT, "tests", "fixtures", "cpu", "src")

ASM_FIXTURES = ["alu", "cond", "muldiv", "shift", "ldst", "flow", "frame", "trap"]
# name -> (C source, optimisation)
C_FIXTURES = {"cprog": ("cprog.c", "-O2"), "cprog_os": ("cprog.c", "-Os"), "bench": ("bench.c", "-O2")}
ALL_FIXTURES = ASM_FIXTURES + list(C_FIXTURES)

REGISTERS = ["r%d" % i for i in range(32)] + [
    "pc", "eipc", "eipsw", "fepc", "fepsw", "ecr", "psw", "ctpc", "ctpsw", "dbpc", "dbpsw", "ctbp"]

MASK32 = 0xFFFFFFFF


def tool(name):
    """Path of a cross tool: on PATH, or in the default toolchain install."""
    found = shutil.which("v850-elf-" + name)
    if found:
        return found
    default = os.path.expanduser("~/.cache/v850-toolchain/v850/bin/v850-elf-" + name)
    if os.path.exists(default):
        return default
    sys.exit("v850-elf-%s not found (put the toolchain's bin directory on PATH)" % name)


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit("command failed: %s\n%s" % (" ".join(args), (result.stdout + result.stderr)[-3000:]))
    return result.stdout


def build(out):
    os.makedirs(out, exist_ok=True)
    gcc = tool("gcc")
    common = ["-mv850e", "-mgcc-abi", "-ffreestanding", "-nostdlib", "-T",
              os.path.join(SRC, "fixture.ld"), "-Wa,-I" + SRC]
    for name in ASM_FIXTURES:
        run([gcc] + common + [os.path.join(SRC, name + ".S"), "-o", os.path.join(out, name + ".elf")])
    for name, (source, opt) in C_FIXTURES.items():
        run([gcc] + common + [opt, "-mdisable-callt", os.path.join(SRC, "crt0.S"),
                              os.path.join(SRC, source), "-lgcc", "-o", os.path.join(out, name + ".elf")])


def symbols(elf):
    table = {}
    for line in run([tool("nm"), elf]).splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def simulate(elf, stop, dump_start, dump_words):
    """Registers and memory words at `stop` under GDB's simulator."""
    out = run([tool("gdb"), "-nx", "-batch", "-ex", "target sim", "-ex", "load",
               "-ex", "break *0x%x" % stop, "-ex", "run", "-ex", "info registers",
               "-ex", "x/%dxw 0x%x" % (dump_words, dump_start), elf])
    if "Breakpoint 1, " not in out:
        sys.exit("%s: the simulator did not reach _fixture_end:\n%s" % (elf, out[:2000]))
    regs = {}
    words = {}
    for line in out.splitlines():
        m = re.match(r"^(\w+)\s+(0x[0-9a-f]+)\s", line)
        if m and m.group(1) in REGISTERS:
            regs[m.group(1)] = int(m.group(2), 16)
            continue
        m = re.match(r"^(0x[0-9a-f]+)(?: <[^>]*>)?:\s+(.*)$", line)
        if m:
            address = int(m.group(1), 16)
            for i, word in enumerate(m.group(2).split()):
                words[address + 4 * i] = int(word, 16)
    missing = [r for r in REGISTERS if r not in regs]
    if missing:
        sys.exit("%s: no value for %s in the simulator's output" % (elf, ", ".join(missing)))
    memory = [words.get(dump_start + 4 * i) for i in range(dump_words)]
    if None in memory:
        sys.exit("%s: the memory dump is incomplete" % elf)
    if regs["pc"] != stop:
        sys.exit("%s: stopped at 0x%x, not at _fixture_end 0x%x" % (elf, regs["pc"], stop))
    return regs, memory


def signed(value):
    return value - (1 << 32) if value & 0x80000000 else value


def check_mul_records(name, syms, dump_start, memory, corrections):
    """Recomputes each MUL/MULU record of muldiv.S; fixes the words the simulator got wrong."""
    start, end_slot = syms.get("mul_records"), syms.get("mul_records_end")
    if start is None:
        return
    # The program leaves the address just past its last record in mul_records_end.
    end = memory[(end_slot - dump_start) // 4]
    kinds = {0: "MUL", 1: "MULU", 2: "MUL imm9", 3: "MULU imm9", 4: "MUL reg2=reg3", 5: "MULU reg2=reg3"}
    if end <= start or (end - start) % 24 != 0 or end > dump_start + 4 * len(memory):
        sys.exit("%s: bad end of the MUL records 0x%x" % (name, end))
    for index in range((start - dump_start) // 4, (end - dump_start) // 4, 6):
        kind, a, b, low, high, psw = memory[index:index + 6]
        if kind not in kinds:
            sys.exit("%s: bad MUL record kind %d" % (name, kind))
        if kind in (0, 2, 4):
            product = (signed(a) * signed(b)) & 0xFFFFFFFFFFFFFFFF
        else:
            product = a * b
        want_low, want_high = product & MASK32, product >> 32
        if kind >= 4:  # reg2 = reg3: the register keeps the high word; r13 stays 0x5a5a5a5a
            want_low, want_high = want_high, 0x5A5A5A5A
        if psw != 0x15:
            sys.exit("%s: %s record at 0x%x changed the PSW" % (name, kinds[kind], dump_start + 4 * index))
        for offset, got, want, part in ((3, low, want_low, "reg2"), (4, high, want_high, "reg3")):
            if got != want:
                address = dump_start + 4 * (index + offset)
                memory[index + offset] = want
                corrections.append("%s mem 0x%08x 0x%08x -> 0x%08x  %s 0x%08x x 0x%08x: %s word"
                                   % (name, address, got, want, kinds[kind], a, b, part))


def expect(elf_dir, out):
    os.makedirs(out, exist_ok=True)
    corrections = []
    for name in ALL_FIXTURES:
        elf = os.path.join(elf_dir, name + ".elf")
        syms = symbols(elf)
        stop, dump_start, dump_end = syms["_fixture_end"], syms["_dump_start"], syms["_dump_end"]
        words = (dump_end - dump_start + 3) // 4
        regs, memory = simulate(elf, stop, dump_start, words)
        mine = []
        check_mul_records(name, syms, dump_start, memory, mine)
        corrections += mine
        with open(os.path.join(out, name + ".expected"), "w") as f:
            f.write("# %s.elf: final state at _fixture_end, from GDB's v850 simulator\n" % name)
            f.write("# (made by tools/cpu_fixtures/cpu_fixtures.py; do not edit)\n")
            for line in mine:
                f.write("# corrected: %s\n" % line)
            f.write("stop 0x%08x\n" % stop)
            for reg in REGISTERS:
                f.write("%s 0x%08x\n" % (reg, regs[reg]))
            f.write("mem 0x%08x %d\n" % (dump_start, words))
            for i in range(0, words, 8):
                f.write("0x%08x %s\n" % (dump_start + 4 * i, " ".join("%08x" % w for w in memory[i:i + 8])))
    with open(os.path.join(out, "corrections.txt"), "w") as f:
        f.write("# Words of the expected data that carry the architecture's answer instead of GDB's\n")
        f.write("# simulator's (fixture, location, simulator's value -> correct value, why).\n")
        for line in corrections:
            f.write(line + "\n")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command = sys.argv[1]
    if command == "build":
        build(sys.argv[2])
    elif command == "expect" and len(sys.argv) == 4:
        expect(sys.argv[2], sys.argv[3])
    elif command == "all":
        build(sys.argv[2])
        expect(sys.argv[2], sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

// Stand-ins for the debugging-information reader and the stack unwinder, so that the evaluator
// can be compared with GDB on the GCC-built fixture programs before those components exist.
// The program itself is loaded by L; each piece here is what one of the missing components will
// give the evaluator:
//   - ReadElfProgram: the ELF file's function and object symbols, the file-local ones too (L
//     keeps only the global ones; the DWARF reader describes the others as statics), and the
//     loaded address range (the module's code range);
//   - ScopeFrameVariables: the frame offsets of a function's variables, taken from GDB's own
//     "info scope" text in the fixture's reference files (what the DWARF reader's scope records
//     hold);
//   - EntryStackPointer: the frame base of a -O0 GCC frame, the stack pointer at the function's
//     entry, from the stack adjustments of its prologue (what the unwinder gives the evaluator).
// The types of the variables are built by the tests themselves with the loaders' encoders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace fixtureshim {

struct ElfSymbol {
  std::string name;  // as the file spells it ("_main")
  uint32_t address;
  uint32_t size;
  bool function;
};

struct ElfProgram {
  uint32_t entry = 0;
  uint32_t load_start = 0;  // the lowest and highest loaded address
  uint32_t load_end = 0;
  std::vector<ElfSymbol> symbols;
};

// Reads a 32-bit little-endian ELF executable through a bounded cursor: the range its PT_LOAD
// segments cover and its function and object symbols. False when the file cannot be read or is
// no such ELF file.
bool ReadElfProgram(const std::string& path, ElfProgram* program);
const ElfSymbol* FindElfSymbol(const ElfProgram& program, const std::string& name);

// The stack pointer at the entry of the function starting at `start`, now stopped at `pc` with
// stack pointer `sp`: the prologue's "add imm5, sp" and "addi imm16, sp, sp" between the two are
// undone (register saves and "mov sp, r29" are stepped over; any other instruction ends it).
uint32_t EntryStackPointer(uint32_t start, uint32_t pc, uint32_t sp, vboard::Board& board);

struct FrameVariable {
  std::string name;
  int32_t offset;  // from the frame base
  uint32_t length;
};
// "Symbol NAME is a variable at frame base reg $r3 offset 0+OFFSET, length LENGTH." lines of
// the "info scope FUNCTION" answer in GDB's scopes text.
std::vector<FrameVariable> ScopeFrameVariables(const std::string& scopes_text,
                                               const std::string& function);

}  // namespace fixtureshim

// The V850E1 CPU of the simulated board.
//
// Executes the integer instruction set with the architecture's semantics. Its decoder is its
// own (independent of the debugger's disassembler tables), so each catches the other's faults.
// Time is counted in executed instructions, so runs repeat exactly.
#pragma once
#include <cstdint>

#include "board/cpu/memory.h"

namespace vboard {

// System register numbers (index into CpuRegisters::sr).
enum SystemRegister : int {
  kEIPC = 0, kEIPSW = 1, kFEPC = 2, kFEPSW = 3, kECR = 4, kPSW = 5,
  kCTPC = 16, kCTPSW = 17, kDBPC = 18, kDBPSW = 19, kCTBP = 20,
};

struct CpuRegisters {
  uint32_t r[32];   // r0 reads as 0; writes to it are dropped
  uint32_t pc;
  uint32_t sr[32];  // system registers by number; only the ones the CPU has are meaningful
};

enum class CpuEvent {
  kNone,           // ran the requested number of instructions
  kBreakHalfword,  // PC stands on 0xC840, 0xD840 or 0xE840 (not executed)
  kTrap,           // TRAP instruction
  kException,      // any other exception (undefined opcode, ...)
  kDebugTrap,      // DBTRAP
  kHalt,           // HALT: waiting for an interrupt that never comes
};

struct RunResult {
  CpuEvent event = CpuEvent::kNone;
  uint64_t executed = 0;   // instructions executed in this call
  uint16_t halfword = 0;   // for kBreakHalfword: which break half-word
  uint32_t fault_pc = 0;   // for kTrap/kException/kDebugTrap: the raising instruction
};

class V850Cpu {
 public:
  explicit V850Cpu(BoardMemory& memory);

  // Power-on state: every general register 0, PC = `pc`, PSW 0x20.
  void Reset(uint32_t pc);
  CpuRegisters& regs() { return regs_; }
  const CpuRegisters& regs() const { return regs_; }

  // Runs at most `max_instructions`, stopping early at an event.
  RunResult Run(uint64_t max_instructions);

  bool halted() const { return halted_; }
  uint64_t instruction_count() const { return instruction_count_; }

 private:
  BoardMemory& memory_;
  CpuRegisters regs_{};
  bool halted_ = false;
  uint64_t instruction_count_ = 0;
};

}  // namespace vboard

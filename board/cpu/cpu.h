// The V850E1 CPU of the simulated board.
//
// Executes the integer instruction set with the architecture's semantics. Its decoder is its
// own (independent of the debugger's disassembler tables), so each catches the other's faults.
// Time is counted in executed instructions, so runs repeat exactly.
//
// Stops (the RunResult of Run):
// - kBreakHalfword: the PC stands on one of the break half-words 0xC840, 0xD840, 0xE840 (which
//   the architecture leaves undefined: a DIVH by r0). Nothing of it is executed; `halfword` says
//   which one it is, the PC still points at it.
// - kTrap (TRAP), kDebugTrap (DBTRAP), kException (an opcode the CPU does not decode, including
//   DIVH with r0 as the divisor): the CPU first enters the exception as the architecture says -
//     TRAP:    EIPC = address + 4, EIPSW = PSW, ECR.EICC = 0x40 + vector (ECR.FECC kept),
//              PSW.EP = PSW.ID = 1; the vector would be 0x40 (vectors 0-15) or 0x50 (16-31);
//     DBTRAP:  DBPC = address + 2, DBPSW = PSW, PSW.NP = PSW.EP = PSW.ID = 1; vector 0x60;
//     illegal: DBPC = address + 4, DBPSW = PSW, PSW.NP = PSW.EP = PSW.ID = 1; vector 0x60
//              (ECR is left alone: this exception reports through DBPC/DBPSW only) -
//   and then, instead of jumping to the vector, sets the PC back to the raising instruction
//   (`fault_pc`), so the monitor reports the stop there and never runs the program's vector.
//   The raising instruction counts as executed. A caller that wants the vector to run sets the
//   PC to it and runs on; RETI or DBRET then returns as the architecture says.
// - kHalt: HALT executed; the PC has moved past it (where an interrupt would return). Until
//   Reset or ReleaseHalt, every Run returns kHalt at once with nothing executed (there are no
//   interrupts to end the wait).
//
// Choices where the architecture leaves the result open, kept deterministic:
// - Division by zero (DIV, DIVU, DIVH, DIVHU): OV = 1; the quotient and remainder registers and
//   the other flags keep their values. 0x80000000 / -1 gives the quotient 0x80000000, remainder
//   0, OV = 1, S = 1, Z = 0.
// - Loads and stores ignore the address bits below their size (the address is masked), also for
//   SWITCH/CALLT table reads and the PREPARE/DISPOSE stack slots.
// - LDSR to ECR or to a register number the CPU lacks is ignored; STSR of a number it lacks
//   gives 0. PSW keeps bits 7-0 only (the rest are fixed to 0); the PC's bit 0 is always 0.
// - r0 reads as 0 whatever the caller stored into regs().r[0].
#pragma once
#include <cstdint>

#include "board/cpu/memory.h"

namespace vboard {

// System register numbers (index into CpuRegisters::sr).
enum SystemRegister : int {
  kEIPC = 0,
  kEIPSW = 1,
  kFEPC = 2,
  kFEPSW = 3,
  kECR = 4,
  kPSW = 5,
  kCTPC = 16,
  kCTPSW = 17,
  kDBPC = 18,
  kDBPSW = 19,
  kCTBP = 20,
};

// PSW bits.
inline constexpr uint32_t kPswZ = 0x01, kPswS = 0x02, kPswOV = 0x04, kPswCY = 0x08, kPswSAT = 0x10,
                          kPswID = 0x20, kPswEP = 0x40, kPswNP = 0x80;

// The break half-words the host plants (user, step, system-call point).
inline constexpr uint16_t kBreakUser = 0xC840, kBreakStep = 0xD840, kBreakSyscall = 0xE840;

struct CpuRegisters {
  uint32_t r[32];  // r0 reads as 0; writes to it are dropped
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
  uint64_t executed = 0;  // instructions executed in this call
  uint16_t halfword = 0;  // for kBreakHalfword: which break half-word
  uint32_t fault_pc = 0;  // for kTrap/kException/kDebugTrap: the raising instruction
};

class V850Cpu {
 public:
  explicit V850Cpu(BoardMemory& memory);

  // Power-on state: every general register 0, PC = `pc`, PSW 0x20, the other system registers
  // 0; not halted. The instruction count is kept.
  void Reset(uint32_t pc);
  CpuRegisters& regs() { return regs_; }
  const CpuRegisters& regs() const { return regs_; }

  // Runs at most `max_instructions`, stopping early at an event.
  RunResult Run(uint64_t max_instructions);

  bool halted() const { return halted_; }
  // Ends a HALT wait as an interrupt would (the monitor's break signal); the PC stays where
  // HALT left it.
  void ReleaseHalt() { halted_ = false; }
  uint64_t instruction_count() const { return instruction_count_; }

 private:
  BoardMemory& memory_;
  CpuRegisters regs_{};
  bool halted_ = false;
  uint64_t instruction_count_ = 0;
};

}  // namespace vboard

// Prologue reading for the stack unwinder, per tool chain.
#include "target/unwind/prologue_decode.h"

#include "engine/settings/settings.h"
#include "target/registers/register_table.h"
#include "target/unwind/prologue_match.h"
#include "target/unwind/unwind_state.h"

namespace {

constexpr int kCtbpSlot = kRegisterSlotSystem + 20;

// One instruction read from the target.
struct Instruction {
  uint16_t hw1 = 0;
  uint16_t hw2 = 0;
  PrologueOp op = PrologueOp::kNone;
  uint32_t length = 2;
};

// The instruction at `address`; kNone when it cannot be read.
Instruction Fetch(uint32_t address) {
  Instruction in;
  if (!UnwindCodeHalf(address, &in.hw1)) return in;
  if (!UnwindCodeHalf(address + 2, &in.hw2)) in.hw2 = 0;
  in.op = MatchPrologue(in.hw1, in.hw2);
  in.length = PrologueLength(in.op, in.hw1, in.hw2);
  return in;
}

uint32_t ReadWordOr(uint32_t address, uint32_t fallback) {
  uint32_t word = 0;
  return UnwindReadWord(address, &word) ? word : fallback;
}

bool IsStackAdjustment(const Instruction& in) {
  return in.op == PrologueOp::kAddiSp || in.op == PrologueOp::kAddSp;
}

int32_t StackAdjustment(const Instruction& in) {
  return in.op == PrologueOp::kAddSp ? Immediate5(in.hw1) : Immediate16(in.hw2);
}

// Follows BR and JR from `address` to the code they lead to (tool chain 3's shared prologues),
// at most kMaxPrologueBranches of them, so that a cycle of branches ends. False when a branch
// to itself or too many branches end the prologue.
bool FollowBranches(uint32_t& address) {
  for (int n = 0; n < kMaxPrologueBranches; ++n) {
    Instruction in = Fetch(address);
    if (in.op == PrologueOp::kBr) {
      uint32_t target = BranchTarget(address, in.hw1);
      if (target == address) return false;
      address = target;
    } else if (in.op == PrologueOp::kJr) {
      address = JumpTarget(address, in.hw1, in.hw2);
    } else {
      return true;
    }
  }
  return false;
}

// Tool chain 3's stack allocation: MOVEA imm16, r0, r1 or MOV imm5, r1, each with SUB r1, sp,
// or SUB r0, sp. True when one stands at `address` (which moves past it); `size` is the bytes
// allocated.
bool AllocationForm(uint32_t& address, int32_t& size) {
  Instruction in = Fetch(address);
  if (in.op == PrologueOp::kMoveaR1 || in.op == PrologueOp::kMovR1) {
    Instruction sub = Fetch(address + in.length);
    if (sub.op != PrologueOp::kSubR1Sp) return false;
    size = in.op == PrologueOp::kMoveaR1 ? static_cast<int32_t>(in.hw2) : Immediate5(in.hw1);
    address += in.length + sub.length;
    return true;
  }
  if (in.op == PrologueOp::kSubR0Sp) {
    size = 0;
    address += in.length;
    return true;
  }
  return false;
}

// The registers a PREPARE saves, r20 first at the highest address: the address of r20 + i
// below `top`, for each listed register.
template <typename Each>
void ForPreparedRegisters(uint32_t registers, uint32_t top, Each each) {
  uint32_t at = top;
  for (int i = 0; i < kPrepareRegisters; ++i) {
    if (!(registers >> i & 1)) continue;
    at -= 4;
    each(static_cast<uint32_t>(20 + i), at);
  }
}

// --- Register saves into RegisterVariableTables ---

// A register that the frame being decoded saves twice keeps its first save (the caller's value):
// UnwindState.recorded_saves has a bit per register recorded so far.
void BeginRecording() { UnwindState.recorded_saves = 0; }

void RecordSave(uint32_t reg, uint32_t address) {
  if (reg == 0 || reg == kStackRegister || reg >= kUnwindRegisters) return;
  uint32_t& recorded = UnwindState.recorded_saves;
  if (recorded >> reg & 1) return;
  uint32_t word = 0;
  if (!UnwindReadWord(address, &word)) return;
  recorded |= 1u << reg;
  RegisterVariableTables.values[reg] = word;
  RegisterVariableTables.saved_at[reg] = address;
}

// --- Relative walks: GCC's inline prologues and the out-of-line routines ---

// What a stretch of prologue code did, relative to the SP where it began: the SP's offset after
// it and each register saved, with its address relative to that SP.
struct PrologueWalk {
  int32_t offset = 0;
  int32_t ep = 0;
  bool ep_set = false;
  uint32_t saved = 0;  // bit r: register r saved
  int32_t at[kUnwindRegisters] = {};
};

void WalkSave(PrologueWalk& walk, uint32_t reg, int32_t at) {
  if (reg >= kUnwindRegisters || (walk.saved >> reg & 1)) return;
  walk.saved |= 1u << reg;
  walk.at[reg] = at;
}

// Walks the instructions from `address` that allocate stack and save registers: ADDI, ADD and
// MOVEA on sp, ST.W to the stack, SST.W to ep, the moves of ep, PREPARE and the frame-register
// codes. The first other instruction ends the walk, and so does the frame PC (`limit`, when
// bounded): what stands there has not run yet.
void WalkPrologueCode(uint32_t address, bool bounded, uint32_t limit, PrologueWalk& walk) {
  for (int n = 0; n < kMaxPrologueInstructions; ++n) {
    if (bounded && address == limit) return;
    Instruction in = Fetch(address);
    switch (in.op) {
      case PrologueOp::kAddiSp:
      case PrologueOp::kMoveaSp: walk.offset += Immediate16(in.hw2); break;
      case PrologueOp::kAddSp: walk.offset += Immediate5(in.hw1); break;
      case PrologueOp::kStoreWordSp:
        WalkSave(walk, StoredRegister(in.hw1), walk.offset + StoreWordDisplacement(in.hw2));
        break;
      case PrologueOp::kShortStoreWordEp:
        WalkSave(walk, StoredRegister(in.hw1),
                 (walk.ep_set ? walk.ep : walk.offset) + ShortStoreDisplacement(in.hw1));
        break;
      case PrologueOp::kEpMove:
        if (in.hw1 == 0xF003) {  // MOV sp, ep
          walk.ep = walk.offset;
          walk.ep_set = true;
        }
        break;
      case PrologueOp::kPrepare: {
        const uint32_t registers = PrepareRegisters(in.hw1, in.hw2);
        int32_t at = walk.offset;
        for (int i = 0; i < kPrepareRegisters; ++i) {
          if (!(registers >> i & 1)) continue;
          at -= 4;
          WalkSave(walk, static_cast<uint32_t>(20 + i), at);
        }
        walk.offset = at - static_cast<int32_t>(PrepareAllocation(in.hw1));
        if ((in.hw2 & 0x1F) == 0x03) {  // the sp form also sets ep
          walk.ep = walk.offset;
          walk.ep_set = true;
        }
        break;
      }
      case PrologueOp::kFrameRegister: break;
      default: return;
    }
    address += in.length;
  }
}

// A chain of out-of-line prologue routine calls (JARL disp22, r10 or CALLT) at the function's
// start, each with the ADDI or ADD sp that may follow it; the walk ends at the frame PC.
struct RoutineCall {
  uint32_t routine;
  int32_t adjustment;
};

// Returns the number of calls; `end` is the address after the chain.
int ReadRoutineChain(uint32_t start, uint32_t frame_pc, RoutineCall* calls, uint32_t* end) {
  int count = 0;
  uint32_t address = start;
  while (count < kMaxRoutineCalls && address != frame_pc) {
    Instruction in = Fetch(address);
    uint32_t routine = 0;
    if (in.op == PrologueOp::kJarlR10) {
      routine = JumpTarget(address, in.hw1, in.hw2);
    } else if (in.op == PrologueOp::kCallt) {
      const uint32_t table = RegisterValues[kCtbpSlot];
      uint16_t offset = 0;
      if (!UnwindCodeHalf(table + ((in.hw1 & 0x3Fu) << 1), &offset)) break;
      routine = (table + offset) & ~1u;
    } else {
      break;
    }
    address += in.length;
    int32_t adjustment = 0;
    if (address != frame_pc) {
      Instruction next = Fetch(address);
      if (IsStackAdjustment(next)) {
        adjustment = StackAdjustment(next);
        address += next.length;
      }
    }
    calls[count++] = {routine, adjustment};
  }
  if (end) *end = address;
  return count;
}

}  // namespace

void DecodePrologueRoutine(uint32_t routine, int mode, CallerFrame& frame) {
  PrologueWalk walk;
  WalkPrologueCode(routine, false, 0, walk);
  if (mode == kRoutineRecordSaves) {
    for (uint32_t r = 0; r < kUnwindRegisters; ++r)
      if (walk.saved >> r & 1) RecordSave(r, frame.sp + static_cast<uint32_t>(walk.at[r]));
    frame.sp += static_cast<uint32_t>(walk.offset);
    return;
  }
  const uint32_t entry = frame.sp - static_cast<uint32_t>(walk.offset);
  if (walk.saved >> kLinkRegister & 1)
    frame.pc = ReadWordOr(entry + static_cast<uint32_t>(walk.at[kLinkRegister]), 0xFFFFFFFF);
  frame.sp = entry;
}

void ReadPrologueAtEntry(uint32_t start) {
  // GCC's frame base is the SP at the entry, which the frame SP already is.
  if (CompilerKind == kCompilerKindGnu) return;
  uint32_t address = start;
  if (CompilerKind == kCompilerKindN) {
    if (!FollowBranches(address)) return;
    int32_t size = 0;
    const bool form = AllocationForm(address, size);
    if (form) ArgumentBase -= static_cast<uint32_t>(size);
    Instruction in = Fetch(address);
    const bool prepare = in.op == PrologueOp::kPrepare;
    if (prepare) {
      const uint32_t registers = PrepareRegisters(in.hw1, in.hw2);
      ArgumentBase -=
          4 * static_cast<uint32_t>(PrepareRegisterCount(registers)) + PrepareAllocation(in.hw1);
      // A MOVEA sp after it allocates more, as the walk inside the function counts it.
      Instruction after = Fetch(address + in.length);
      if (after.op == PrologueOp::kMoveaSp)
        ArgumentBase += static_cast<uint32_t>(Immediate16(after.hw2));
    }
    if (form || prepare) return;
  }
  Instruction in = Fetch(address);
  if (IsStackAdjustment(in)) {
    ArgumentBase += static_cast<uint32_t>(StackAdjustment(in));
    address += in.length;
  }
  if (CompilerKind != kCompilerKindC) return;
  int n = 0;
  for (in = Fetch(address); in.op == PrologueOp::kStoreWordSp && n < kMaxPrologueInstructions;
       in = Fetch(address), ++n)
    address += in.length;
  if (in.op == PrologueOp::kFrameSetupR28 && FrameConvention == kFrameConventionSp)
    ReturnSlotSize = 8;
  if (ArgumentBase != FrameSp) ArgumentBase = FrameSp - ReturnSlotSize;
}

void ReadPrologueInside(uint32_t start, CallerFrame& caller) {
  const uint32_t frame_sp = caller.sp;
  if (CompilerKind == kCompilerKindGnu) {
    RoutineCall calls[kMaxRoutineCalls];
    const int count = ReadRoutineChain(start, FramePc, calls, nullptr);
    if (count > 0) {
      // Undone from the last call back: each routine's saves lie where the SP was after it.
      for (int i = count - 1; i >= 0; --i) {
        caller.sp -= static_cast<uint32_t>(calls[i].adjustment);
        DecodePrologueRoutine(calls[i].routine, kRoutineUndo, caller);
      }
    } else {
      PrologueWalk walk;
      WalkPrologueCode(start, true, FramePc, walk);
      const uint32_t entry = frame_sp - static_cast<uint32_t>(walk.offset);
      if (walk.saved >> kLinkRegister & 1)
        caller.pc = ReadWordOr(entry + static_cast<uint32_t>(walk.at[kLinkRegister]), 0xFFFFFFFF);
      if (FrameConvention != kFrameConventionSp && FrameConvention < kUnwindRegisters &&
          (walk.saved >> FrameConvention & 1))
        caller.fp = ReadWordOr(entry + static_cast<uint32_t>(walk.at[FrameConvention]), caller.fp);
      caller.sp = entry;
    }
    if (FrameConvention == kFrameConventionSp) caller.fp = caller.sp;
    ArgumentBase = caller.sp;
    return;
  }

  uint32_t address = start;
  bool readable = true;
  bool form = false;
  if (CompilerKind == kCompilerKindN) {
    readable = FollowBranches(address);
    int32_t size = 0;
    form = readable && AllocationForm(address, size);
    if (form) caller.sp += static_cast<uint32_t>(size);
  }
  Instruction in;  // the instruction that ended the scan
  if (readable && !form) {
    in = Fetch(address);
    if (IsStackAdjustment(in)) {
      caller.sp -= static_cast<uint32_t>(StackAdjustment(in));
      address += in.length;
    }
  }
  // The register saves, one instruction after the other.
  for (int n = 0; readable && n < kMaxPrologueInstructions; ++n) {
    in = Fetch(address);
    if (in.op == PrologueOp::kPrepare) {
      uint32_t cursor = ArgumentBase;
      Instruction after = Fetch(address + in.length);
      if (after.op == PrologueOp::kMoveaSp) {
        caller.sp -= static_cast<uint32_t>(Immediate16(after.hw2));
        cursor -= static_cast<uint32_t>(Immediate16(after.hw2));
      }
      caller.sp += PrepareAllocation(in.hw1);
      cursor += PrepareAllocation(in.hw1);
      const uint32_t registers = PrepareRegisters(in.hw1, in.hw2);
      // lp (r31) has the lowest slot.
      if (registers >> (kLinkRegister - 20) & 1) caller.pc = ReadWordOr(cursor, 0xFFFFFFFF);
      caller.sp += 4 * static_cast<uint32_t>(PrepareRegisterCount(registers));
      break;
    }
    if (in.op != PrologueOp::kStoreWordSp) break;
    const uint32_t reg = StoredRegister(in.hw1);
    const uint32_t at = ArgumentBase + static_cast<uint32_t>(StoreWordDisplacement(in.hw2));
    if (reg == kLinkRegister)
      caller.pc = ReadWordOr(at, 0xFFFFFFFF);
    else if (reg == FrameConvention)
      caller.fp = ReadWordOr(at, caller.fp);
    address += in.length;
  }
  if (FrameConvention == kFrameConventionSp) caller.fp = caller.sp;
  if (CompilerKind == kCompilerKindC) {
    if (in.op == PrologueOp::kFrameSetupR28 && FrameConvention == kFrameConventionSp)
      ReturnSlotSize = 8;
    if (caller.sp != frame_sp) ArgumentBase = caller.sp - ReturnSlotSize;
  }
}

void DecodePrologue(uint32_t frame_pc, uint32_t start, uint32_t caller_sp) {
  if (frame_pc == start) return;  // nothing of the prologue has run
  BeginRecording();
  RoutineCall calls[kMaxRoutineCalls];
  uint32_t address = start;
  const int count = ReadRoutineChain(start, frame_pc, calls, &address);
  CallerFrame running = {0, caller_sp, 0};
  for (int i = 0; i < count; ++i) {
    DecodePrologueRoutine(calls[i].routine, kRoutineRecordSaves, running);
    running.sp += static_cast<uint32_t>(calls[i].adjustment);
  }
  if (CompilerKind == kCompilerKindGnu) {
    if (count > 0) return;
    PrologueWalk walk;
    WalkPrologueCode(start, true, frame_pc, walk);
    for (uint32_t r = 0; r < kUnwindRegisters; ++r)
      if (walk.saved >> r & 1) RecordSave(r, caller_sp + static_cast<uint32_t>(walk.at[r]));
    return;
  }
  uint32_t cursor = running.sp;
  Instruction in = Fetch(address);
  if (address != frame_pc && IsStackAdjustment(in)) {
    running.sp += static_cast<uint32_t>(StackAdjustment(in));
    cursor = running.sp;
    address += in.length;
  }
  if (CompilerKind == kCompilerKindN) {
    if (!FollowBranches(address)) return;
    int32_t size = 0;
    if (AllocationForm(address, size)) cursor = running.sp - static_cast<uint32_t>(size);
  }
  for (int n = 0; n < kMaxPrologueInstructions && address != frame_pc; ++n) {
    in = Fetch(address);
    if (in.op == PrologueOp::kStoreWordSp) {
      RecordSave(StoredRegister(in.hw1),
                 cursor + static_cast<uint32_t>(StoreWordDisplacement(in.hw2)));
    } else if (in.op == PrologueOp::kPrepare) {
      const uint32_t registers = PrepareRegisters(in.hw1, in.hw2);
      ForPreparedRegisters(registers, cursor, RecordSave);
      cursor -=
          4 * static_cast<uint32_t>(PrepareRegisterCount(registers)) + PrepareAllocation(in.hw1);
    } else if (in.op == PrologueOp::kFrameRegister ||
               (in.op == PrologueOp::kFrameSetupR28 && CompilerKind == kCompilerKindC)) {
      // the frame register's set-up: skipped
    } else {
      break;
    }
    address += in.length;
  }
}

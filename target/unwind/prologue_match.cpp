// The prologue match table and the operand decoding of its instructions.
#include "target/unwind/prologue_match.h"

#include "engine/settings/settings.h"
#include "target/disasm/opcode_table.h"

const PrologueMatch kPrologueMatchTable[] = {
    {0xFFFF, 0x1E03, 0, 0, false, PrologueOp::kAddiSp},
    {0xFFE0, 0x1A40, 0, 0, false, PrologueOp::kAddSp},
    {0xFFFF, 0x1E23, 0, 0, false, PrologueOp::kMoveaSp},
    {0xFFFF, 0x0E20, 0, 0, false, PrologueOp::kMoveaR1},
    // MOV imm5 into r1 only: with reg2 = r0 the same opcode is CALLT.
    {0xFFE0, 0x0A00, 0, 0, false, PrologueOp::kMovR1},
    {0xFFFF, 0x19A1, 0, 0, false, PrologueOp::kSubR1Sp},
    {0xFFFF, 0x19A0, 0, 0, false, PrologueOp::kSubR0Sp},
    {0x078F, 0x0585, 0, 0, false, PrologueOp::kBr},
    // PREPARE shares its first half-word with JR, so its two sub-op forms come first.
    {0xFFC0, 0x0780, 0x001F, 0x0001, true, PrologueOp::kPrepare},
    {0xFFC0, 0x0780, 0x0007, 0x0003, true, PrologueOp::kPrepare},
    {0xFFC0, 0x0780, 0, 0, false, PrologueOp::kJr},
    // ST.W sets bit 0 of the displacement half-word; ST.H, with the same first half-word,
    // leaves it clear and saves no register.
    {0x07FF, 0x0763, 0x0001, 0x0001, false, PrologueOp::kStoreWordSp},
    {0x0781, 0x0501, 0, 0, false, PrologueOp::kShortStoreWordEp},
    {0xFFC0, 0x0200, 0, 0, false, PrologueOp::kCallt},
    {0xFFC0, 0x5780, 0, 0, false, PrologueOp::kJarlR10},
    {0xFFFD, 0xF001, 0, 0, false, PrologueOp::kEpMove},
    {0xFFFF, 0x081E, 0, 0, false, PrologueOp::kEpMove},
    {0xFFFF, 0xE603, 0, 0, false, PrologueOp::kFrameSetupR28},
    {0xFFFF, 0xE003, 0, 0, false, PrologueOp::kFrameSetupR28},
};
const int kPrologueMatchCount = sizeof kPrologueMatchTable / sizeof kPrologueMatchTable[0];

PrologueOp MatchPrologue(uint16_t hw1, uint16_t hw2) {
  // The -X..R option's frame-register codes first: with FrameConvention 28 they are tool chain
  // 1's own codes, which the walks then skip as the option's.
  if (FrameRegisterCode[0] != 0 && hw1 == FrameRegisterCode[0]) return PrologueOp::kFrameRegister;
  if (FrameRegisterCode[1] != 0 && hw1 == FrameRegisterCode[1]) return PrologueOp::kFrameRegister;
  const bool v850e = (CpuFeatures & kCpuFeatureV850e) != 0;
  for (int i = 0; i < kPrologueMatchCount; ++i) {
    const PrologueMatch& row = kPrologueMatchTable[i];
    if ((hw1 & row.mask) != row.value) continue;
    if (row.mask2 && (hw2 & row.mask2) != row.value2) continue;
    if (row.v850e_only && !v850e) continue;
    return row.op;
  }
  return PrologueOp::kNone;
}

uint32_t PrologueLength(PrologueOp op, uint16_t hw1, uint16_t hw2) {
  switch (op) {
    case PrologueOp::kAddSp:
    case PrologueOp::kMovR1:
    case PrologueOp::kSubR1Sp:
    case PrologueOp::kSubR0Sp:
    case PrologueOp::kBr:
    case PrologueOp::kShortStoreWordEp:
    case PrologueOp::kCallt:
    case PrologueOp::kEpMove: return 2;
    case PrologueOp::kFrameSetupR28: return hw1 == 0xE603 ? 4 : 2;
    case PrologueOp::kFrameRegister: return hw1 == FrameRegisterCode[0] ? 4 : 2;
    case PrologueOp::kPrepare:
      switch (hw2 & 0x1F) {
        case 0x0B:
        case 0x13: return 6;
        case 0x1B: return 8;
        default: return 4;
      }
    default: return 4;
  }
}

int32_t Immediate16(uint16_t hw2) { return static_cast<int16_t>(hw2); }

int32_t Immediate5(uint16_t hw1) {
  int32_t value = hw1 & 0x1F;
  return value >= 16 ? value - 32 : value;
}

uint32_t StoredRegister(uint16_t hw1) { return hw1 >> 11; }

int32_t StoreWordDisplacement(uint16_t hw2) { return static_cast<int16_t>(hw2) & ~3; }

int32_t ShortStoreDisplacement(uint16_t hw1) { return (hw1 & 0x7E) * 2; }

uint32_t BranchTarget(uint32_t address, uint16_t hw1) {
  uint32_t disp = ((hw1 >> 11) << 4) | ((hw1 >> 3) & 0xE);  // disp9: bits 8-4, then 3-1
  int32_t signed_disp = disp >= 0x100 ? static_cast<int32_t>(disp) - 0x200 : disp;
  return address + static_cast<uint32_t>(signed_disp);
}

uint32_t JumpTarget(uint32_t address, uint16_t hw1, uint16_t hw2) {
  uint32_t disp = ((static_cast<uint32_t>(hw1) & 0x3F) << 16) | (hw2 & ~1u);
  if (disp & 0x200000) disp |= 0xFFC00000u;  // 22 bits, signed
  return address + disp;
}

uint32_t PrepareAllocation(uint16_t hw1) { return ((hw1 >> 1) & 0x1Fu) * 4; }

uint32_t PrepareRegisters(uint16_t hw1, uint16_t hw2) {
  // The bit of the list (hw2 bits 15-5 as list bits 0-10, hw1 bit 0 as list bit 11) that names
  // r20 + i; list bits 0 to 11 name r31, r29, r28, r23, r22, r21, r20, r27, r26, r25, r24, r30.
  static constexpr int kListBitOf[kPrepareRegisters] = {6, 5, 4, 3, 10, 9, 8, 7, 2, 1, 11, 0};
  const uint32_t list = ((hw2 >> 5) & 0x7FFu) | ((hw1 & 1u) << 11);
  uint32_t registers = 0;
  for (int i = 0; i < kPrepareRegisters; ++i)
    if (list >> kListBitOf[i] & 1) registers |= 1u << i;
  return registers;
}

int PrepareRegisterCount(uint32_t registers) {
  int n = 0;
  for (int i = 0; i < kPrepareRegisters; ++i) n += (registers >> i) & 1;
  return n;
}

// The instructions a function prologue is made of, as the unwinder recognises them: one match
// table over the first (and where it matters the second) half-word of each instruction, and the
// decoding of their operands. Which of them a walk takes depends on the tool chain
// (prologue_decode.h); the two frame-register codes of the -X..R option come from the settings.
#pragma once
#include <cstdint>

enum class PrologueOp : uint8_t {
  kNone,              // not a prologue instruction: the prologue ends here
  kAddiSp,            // ADDI imm16, sp, sp
  kAddSp,             // ADD imm5, sp
  kMoveaSp,           // MOVEA imm16, sp, sp (after a PREPARE)
  kMoveaR1,           // MOVEA imm16, r0, r1 (with SUB r1, sp after it)
  kMovR1,             // MOV imm5, r1 (with SUB r1, sp after it)
  kSubR1Sp,           // SUB r1, sp
  kSubR0Sp,           // SUB r0, sp
  kBr,                // BR disp9
  kPrepare,           // PREPARE list12, imm5 [, sp/imm] (V850E)
  kJr,                // JR disp22
  kStoreWordSp,       // ST.W reg, disp16[sp]
  kShortStoreWordEp,  // SST.W reg, disp[ep]
  kCallt,             // CALLT imm6
  kJarlR10,           // JARL disp22, r10: a call of an out-of-line prologue routine
  kEpMove,            // MOV r1, ep; MOV sp, ep; MOV ep, r1
  kFrameSetupR28,     // MOV sp, r28; ADDI imm16, sp, r28 (tool chain 1's frame register)
  kFrameRegister,  // the -X..R option's two frame-register codes (MOV sp, rN; ADDI imm16, sp, rN)
};

struct PrologueMatch {
  uint16_t mask;
  uint16_t value;
  uint16_t mask2;  // the second half-word's check; 0: none
  uint16_t value2;
  bool v850e_only;
  PrologueOp op;
};

// The table, in the order it is searched (PREPARE before JR, whose first half-words are alike).
extern const PrologueMatch kPrologueMatchTable[];
extern const int kPrologueMatchCount;

// The instruction of half-words hw1 and hw2 (hw2 is read only when a row needs it).
PrologueOp MatchPrologue(uint16_t hw1, uint16_t hw2);

// Operands.
inline constexpr uint32_t kStackRegister = 3;
inline constexpr uint32_t kLinkRegister = 31;
inline constexpr int kPrepareRegisters = 12;

// The byte length of an instruction the table matched (PREPARE: 4, 6 or 8 by its sub-op).
uint32_t PrologueLength(PrologueOp op, uint16_t hw1, uint16_t hw2);
// The signed immediate of ADDI/MOVEA (hw2) and ADD/MOV (imm5).
int32_t Immediate16(uint16_t hw2);
int32_t Immediate5(uint16_t hw1);
// ST.W: the stored register and the displacement with its two low bits cleared.
uint32_t StoredRegister(uint16_t hw1);
int32_t StoreWordDisplacement(uint16_t hw2);
// SST.W: the displacement from ep.
int32_t ShortStoreDisplacement(uint16_t hw1);
// BR: the target; JR and JARL: the target by the full 22-bit signed displacement.
uint32_t BranchTarget(uint32_t address, uint16_t hw1);
uint32_t JumpTarget(uint32_t address, uint16_t hw1, uint16_t hw2);
// PREPARE: the allocation in bytes (imm5 x 4) and the listed registers, r20 + i for bit i of the
// result (so r20 is bit 0 and r31 bit 11).
uint32_t PrepareAllocation(uint16_t hw1);
uint32_t PrepareRegisters(uint16_t hw1, uint16_t hw2);
int PrepareRegisterCount(uint32_t registers);

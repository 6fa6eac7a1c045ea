// Encoders of the line assembler, numbered as the format decoders of the disassembler.
//
// Every field is checked at both ends before it is written: a value that does not fit is an
// error, never cut down to what fits (which would write another value, or another instruction
// where the cut bits are sub-opcode bits). Branch targets and halfword/word displacements must
// be even for the same reason: bit 0 is not part of the field.
#include "target/asm/asm_encoders.h"

#include <cstring>

#include "target/disasm/disassembler.h"

namespace {

// The status of the encoding under way.
EncodeStatus Status = EncodeStatus::kEncoded;

constexpr uint16_t kMovImm5FirstValue = 0x0200;  // MOV imm5, reg2
constexpr uint16_t kMoveaFirstValue = 0x0620;    // MOVEA imm16, reg1, reg2 (reg2 0: MOV imm32)
constexpr uint16_t kMovhiFirstValue = 0x0640;
constexpr uint16_t kLdBuFirstValue = 0x0780;
constexpr uint16_t kEpRegister = 30;
constexpr uint16_t kSpRegister = 3;

InstructionWordsType& W() { return InstructionWords; }
int32_t Op(int i) { return OperandValues[i]; }
uint16_t Field(int i) { return static_cast<uint16_t>(OperandValues[i]); }
uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

bool Fits(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
bool FitsSigned16(int32_t value) { return Fits(value, -0x8000, 0x7FFF); }

void MarkTwoHalfwords() { W().second_state = 0xFFFF; }

// Sets the encoder's failure status (a value out of range unless told otherwise).
void Fail(EncodeStatus status = EncodeStatus::kOutOfRange) { Status = status; }

bool RowNamed(const OpcodeRow* row, const char* name) {
  return std::strncmp(row->mnemonic, name, sizeof row->mnemonic) == 0;
}

// The displacement from the line's address to `target`, as a signed value.
int32_t Displacement(int32_t target) {
  return static_cast<int32_t>(static_cast<uint32_t>(target) - DisassemblyAddress);
}

void EncodeBranch() {  // encoder 8: disp9 in hw1 bits 15-11 (8-4) and 6-4 (3-1)
  int32_t d = Displacement(Op(0));
  if (!Fits(d, -256, 255) || (d & 1)) return Fail();
  uint32_t u = static_cast<uint32_t>(d);
  W().hw1 |= static_cast<uint16_t>(((u << 3) & 0x0070) | ((u << 7) & 0xF800));
}

void EncodeImmediate16() {  // encoder 9: imm16, reg1, reg2
  // Every row takes its 16-bit field as a signed value or as a bit pattern (ADDI FFFF adds -1,
  // ORI -1 sets all 16 bits), as GNU as does; a value of neither form would be written cut.
  if (!Fits(Op(0), -0x8000, 0xFFFF)) return Fail();
  W().hw2 = Low16(static_cast<uint32_t>(Op(0)));
  W().hw1 |= static_cast<uint16_t>(Field(1) | (Field(2) << 11));
  MarkTwoHalfwords();
}

void EncodeJump(uint16_t link) {  // encoders 10 (JARL) and 15 (JR): disp22
  int32_t d = Displacement(Op(0));
  if (!Fits(d, -0x200000, 0x1FFFFF) || (d & 1)) return Fail();
  uint32_t u = static_cast<uint32_t>(d);
  W().hw1 |= static_cast<uint16_t>(((u >> 16) & 0x3F) | (link << 11));
  W().hw2 = Low16(u);
}

void EncodeLoad(bool even) {  // encoders 11 and 16: disp16[reg1], reg2
  int32_t d = Op(0);
  if (!FitsSigned16(d) || (even && (d & 1))) return Fail();
  // LD.BU keeps displacement bit 0 in hw1 bit 5; hw2 bit 0 is its sub-opcode bit.
  if (W().hw1 == kLdBuFirstValue && (d & 1)) W().hw1 |= 0x0020;
  W().hw1 |= static_cast<uint16_t>((Field(2) << 11) | Field(1));
  W().hw2 |= Low16(static_cast<uint32_t>(d));
  MarkTwoHalfwords();
}

void EncodeStore(bool even) {  // encoders 12 and 17: reg2, disp16[reg1]
  int32_t d = Op(1);
  if (!FitsSigned16(d) || (even && (d & 1))) return Fail();
  W().hw1 |= static_cast<uint16_t>((Field(0) << 11) | Field(2));
  W().hw2 = static_cast<uint16_t>(W().hw2 | Low16(static_cast<uint32_t>(d)));
  MarkTwoHalfwords();
}

void EncodeShortLoad() {                                    // encoder 18: disp[ep], reg2
  int32_t limit = (W().hw1 & 0x07E0) == 0x0060 ? 16 : 128;  // SLD.BU, SLD.HU: 4 bits
  if (Op(1) != kEpRegister || !Fits(Op(0), 0, limit - 1)) return Fail(EncodeStatus::kRowDoesNotFit);
  W().hw1 |= static_cast<uint16_t>((Field(2) << 11) | Field(0));
}

void EncodeShortStore() {  // encoder 19: reg2, disp[ep]
  if (Op(2) != kEpRegister || !Fits(Op(1), 0, 127)) return Fail(EncodeStatus::kRowDoesNotFit);
  W().hw1 |= static_cast<uint16_t>((Field(0) << 11) | Field(1));
}

// Encoders 20 and 21: the displacement operand counts halfwords (words for SLD.W and SST.W,
// hw1 bit 8), so it must be a multiple of 2 (4) and is halved for the field.
void EncodeScaledShort(int operand, void (*encode)()) {
  int32_t d = Op(operand);
  int32_t unit = (W().hw1 & 0x0100) ? 4 : 2;
  if (d % unit != 0) return Fail();
  OperandValues[operand] = d / 2;
  encode();
  OperandValues[operand] = d;
}

void EncodeRegisterList(int32_t list) {  // PREPARE, DISPOSE: bits 10-0 to hw2 15-5, 11 to hw1 0
  W().hw1 |= static_cast<uint16_t>((list >> 11) & 1);
  W().hw2 |= static_cast<uint16_t>((list & 0x7FF) << 5);
}

void EncodeDispose(const OpcodeRow* row) {  // encoder 24: imm5, list [, reg1]
  if (!Fits(Op(0), 0, 31) || !Fits(Op(1), 0, 0xFFF)) return Fail();
  W().hw1 |= static_cast<uint16_t>(Field(0) << 1);
  W().hw2 = 0;
  EncodeRegisterList(Op(1));
  if (row->operand_template == 13) W().hw2 |= Field(2);
  MarkTwoHalfwords();
}

void EncodePrepare(const OpcodeRow* row) {  // encoder 31: list, imm5 [, sp | value]
  if (!Fits(Op(0), 0, 0xFFF) || !Fits(Op(1), 0, 31)) return Fail();
  W().hw1 |= static_cast<uint16_t>(Field(1) << 1);
  EncodeRegisterList(Op(0));
  if (row->operand_template == 13 && Op(2) != kSpRegister) return Fail();
  if (row->operand_template == 17) {
    uint32_t value = static_cast<uint32_t>(Op(2));
    if (FitsSigned16(Op(2))) {  // imm16, sign-extended
      W().hw3 = Low16(value);
      W().hw2 |= 0x08;
      W().extra_count = 1;
    } else if (Low16(value) == 0) {  // imm16 as the high half
      W().hw3 = static_cast<uint16_t>(value >> 16);
      W().hw2 |= 0x10;
      W().extra_count = 1;
    } else {  // imm32, low half first
      W().hw3 = Low16(value);
      W().hw4 = static_cast<uint16_t>(value >> 16);
      W().hw2 |= 0x18;
      W().extra_count = 2;
    }
  }
  MarkTwoHalfwords();
}

// Encoders 27 to 30: reg1 (or an immediate's low 5 bits), reg2, reg3 and the condition.
void EncodeThreeOperands(uint16_t condition) {
  W().hw1 |= static_cast<uint16_t>((Field(1) << 11) | (Field(0) & 0x1F));
  W().hw2 |= static_cast<uint16_t>((condition << 1) | (Field(2) << 11));
  MarkTwoHalfwords();
}

void EncodeMultiplyImm9() {  // encoder 30: imm9 with bits 8-5 in hw2 bits 5-2
  // MULU (hw2 bit 1) multiplies unsigned: its immediate runs from 0 to 511.
  bool is_unsigned = W().hw2 & 0x0002;
  if (is_unsigned ? !Fits(Op(0), 0, 511) : !Fits(Op(0), -256, 255)) return Fail();
  EncodeThreeOperands(0);
  W().hw2 |= static_cast<uint16_t>((static_cast<uint32_t>(Op(0)) >> 3) & 0x3C);
}

EncodedWords One(const OpcodeRow* row) {
  int length = W().second_state ? 2 + W().extra_count : 1;
  return {{{row, length}, {nullptr, 0}}, 1};
}

// MOV imm, reg2 (encoder 4, the MOV row) with a value beyond imm5, or into r0, where the short
// forms are other instructions (MOV imm5, r0 is CALLT; MOVEA into r0 is the 32-bit MOV).
EncodedWords EncodeLongMove() {
  const uint16_t reg = Field(1);
  const uint32_t value = static_cast<uint32_t>(Op(0));
  const bool v850e = CpuFeatures & kCpuFeatureV850e;
  static const OpcodeRow* const movea = FindOpcodeRow("MOVEA", 8);
  static const OpcodeRow* const movhi = FindOpcodeRow("MOVHI", 8);
  if (FitsSigned16(Op(0)) && !(v850e && reg == 0)) {  // MOVEA imm16, r0, reg2
    W().hw1 = static_cast<uint16_t>((reg << 11) | kMoveaFirstValue);
    W().hw2 = Low16(value);
    MarkTwoHalfwords();
    return One(movea);
  }
  if (v850e) {  // MOV imm32, reg1: MOVEA's code with reg2 = 0
    W().hw1 = static_cast<uint16_t>(kMoveaFirstValue | reg);
    W().hw2 = Low16(value);
    W().hw3 = static_cast<uint16_t>(value >> 16);
    W().extra_count = 1;
    MarkTwoHalfwords();
    return One(movea);
  }
  // MOVHI high, r0, reg2 (the high half rounded up when MOVEA's low half is negative), then
  // MOVEA low, reg2, reg2 when the low half is not 0.
  W().hw1 = static_cast<uint16_t>((reg << 11) | kMovhiFirstValue);
  W().hw2 = static_cast<uint16_t>((value >> 16) + ((value >> 15) & 1));
  MarkTwoHalfwords();
  if (Low16(value) == 0) return One(movhi);
  W().hw3 = static_cast<uint16_t>((reg << 11) | kMoveaFirstValue | reg);
  W().hw4 = Low16(value);
  W().extra_count = 2;
  return {{{movhi, 2}, {movea, 2}}, 2};
}

EncodedWords EncodeByDecoder(const OpcodeRow* row, uint16_t condition) {
  InstructionWordsType& w = W();
  switch (row->decoder) {
    case 1: break;  // no operands
    case 2:         // reg1, reg2
    case 7:         // LDSR reg1, sreg / STSR sreg, reg2
      w.hw1 |= static_cast<uint16_t>(Field(0) | (Field(1) << 11));
      break;
    case 3:   // JMP [reg1]
    case 25:  // reg1
      w.hw1 |= Field(0);
      break;
    case 4: {  // imm5, reg2
      bool mov = row->first_value == kMovImm5FirstValue;
      bool into_r0 = Op(1) == 0 && (CpuFeatures & kCpuFeatureV850e);
      if (mov && (!Fits(Op(0), -16, 15) || into_r0)) return EncodeLongMove();
      if (!Fits(Op(0), -16, 15)) {
        Fail();
        break;
      }
      w.hw1 |= static_cast<uint16_t>((Field(0) & 0x1F) | (Field(1) << 11));
      break;
    }
    case 5:  // TRAP vector
      if (!Fits(Op(0), 0, 31)) {
        Fail();
        break;
      }
      w.hw1 |= Field(0);
      break;
    case 6: w.hw1 |= static_cast<uint16_t>(Field(1) | (Field(0) << 11)); break;
    case 8: EncodeBranch(); break;
    case 9: EncodeImmediate16(); break;
    case 10: EncodeJump(Field(1)); break;
    case 11: EncodeLoad(false); break;
    case 12: EncodeStore(false); break;
    case 13:  // bit, disp16[reg1]
      if (!Fits(Op(0), 0, 7)) {
        Fail();
        break;
      }
      EncodeStore(false);
      break;
    case 14:  // SETF, SASF cond, reg2
      w.hw1 |= static_cast<uint16_t>((Field(0) << 11) | condition);
      MarkTwoHalfwords();
      break;
    case 15: EncodeJump(0); break;
    case 16:  // LD.H, LD.W, LD.HU: bit 0 of hw2 is the sub-opcode bit
      EncodeLoad(true);
      if (Status == EncodeStatus::kEncoded && RowNamed(row, "LD.W")) w.hw2 |= 1;
      break;
    case 17:  // ST.H, ST.W
      EncodeStore(true);
      if (Status == EncodeStatus::kEncoded && RowNamed(row, "ST.W")) w.hw2 |= 1;
      break;
    case 18: EncodeShortLoad(); break;
    case 19: EncodeShortStore(); break;
    case 20: EncodeScaledShort(0, EncodeShortLoad); break;
    case 21: EncodeScaledShort(1, EncodeShortStore); break;
    case 22:  // SHL, SHR, SAR imm5 (unsigned), reg2
      if (!Fits(Op(0), 0, 31)) {
        Fail();
        break;
      }
      w.hw1 |= static_cast<uint16_t>((Field(1) << 11) | Field(0));
      break;
    case 23:  // CALLT imm6
      if (!Fits(Op(0), 0, 63)) {
        Fail();
        break;
      }
      w.hw1 |= Field(0);
      break;
    case 24: EncodeDispose(row); break;
    case 26:  // BSH, BSW, HSW reg2, reg3
      w.hw1 |= static_cast<uint16_t>(Field(0) << 11);
      w.hw2 |= static_cast<uint16_t>(Field(1) << 11);
      MarkTwoHalfwords();
      break;
    case 27: EncodeThreeOperands(condition); break;  // CMOV cond, reg1, reg2, reg3
    case 28:                                         // CMOV cond, imm5, reg2, reg3
      if (!Fits(Op(0), -16, 15)) {
        Fail();
        break;
      }
      EncodeThreeOperands(condition);
      break;
    case 29: EncodeThreeOperands(0); break;  // MUL, MULU, DIV, DIVH, DIVHU, DIVU
    case 30: EncodeMultiplyImm9(); break;
    case 31: EncodePrepare(row); break;
    default: Fail(); break;
  }
  return One(row);
}

}  // namespace

EncodedWords EncodeOperands(const OpcodeRow* row, uint16_t condition) {
  Status = EncodeStatus::kEncoded;
  EncodedWords words = EncodeByDecoder(row, condition);
  words.status = Status;
  return words;
}

// The V850E1 CPU's interpreter.
//
// One switch over the primary opcode (bits 10-5 of the first half-word) decodes every format;
// the V850E's reuse of the reg2 = r0 forms (SWITCH, ZXB, CALLT, DISPOSE, MOV imm32, PREPARE, ...)
// and the extended group (opcode 111111, sub-opcode in the second half-word) are sub-decoded in
// place. The PC and PSW live in locals while the loop runs; memory goes through BoardMemory's
// inline page-table path. Nothing here shares code or tables with the disassembler.
#include "board/cpu/cpu.h"

#include <array>

namespace vboard {
namespace {

constexpr uint32_t SignExtend(uint32_t value, int bits) {
  return static_cast<uint32_t>(static_cast<int32_t>(value << (32 - bits)) >> (32 - bits));
}
constexpr uint32_t Sext8(uint32_t value) { return SignExtend(value, 8); }
constexpr uint32_t Sext16(uint32_t value) { return SignExtend(value, 16); }

// Z and S of a result.
constexpr uint32_t ZeroSign(uint32_t value) {
  return (value == 0 ? kPswZ : 0) | ((value >> 31) << 1);
}
// Z, S, OV, CY of a + b = sum.
constexpr uint32_t AddFlags(uint32_t a, uint32_t b, uint32_t sum) {
  return ZeroSign(sum) | ((((a ^ sum) & (b ^ sum)) >> 31) << 2) | (sum < a ? kPswCY : 0);
}
// Z, S, OV, CY of a - b = diff (CY is the borrow).
constexpr uint32_t SubFlags(uint32_t a, uint32_t b, uint32_t diff) {
  return ZeroSign(diff) | ((((a ^ b) & (a ^ diff)) >> 31) << 2) | (a < b ? kPswCY : 0);
}

// Whether condition `cc` holds for the flag bits Z, S, OV, CY, SAT in `f`.
constexpr bool ConditionHolds(int cc, uint32_t f) {
  const bool z = f & kPswZ, s = f & kPswS, ov = f & kPswOV, cy = f & kPswCY, sat = f & kPswSAT;
  switch (cc) {
    case 0: return ov;                  // V
    case 1: return cy;                  // C / L
    case 2: return z;                   // Z / E
    case 3: return cy || z;             // NH
    case 4: return s;                   // N
    case 5: return true;                // T (always)
    case 6: return s != ov;             // LT
    case 7: return (s != ov) || z;      // LE
    case 8: return !ov;                 // NV
    case 9: return !cy;                 // NC / NL
    case 10: return !z;                 // NZ / NE
    case 11: return !(cy || z);         // H
    case 12: return !s;                 // P
    case 13: return sat;                // SA
    case 14: return s == ov;            // GE
    default: return !((s != ov) || z);  // GT
  }
}

// Bit f of kConditionTable[cc]: condition cc holds when the PSW's low five bits are f.
constexpr std::array<uint32_t, 16> MakeConditionTable() {
  std::array<uint32_t, 16> table{};
  for (int cc = 0; cc < 16; ++cc) {
    for (uint32_t f = 0; f < 32; ++f) {
      if (ConditionHolds(cc, f)) table[cc] |= 1u << f;
    }
  }
  return table;
}
constexpr std::array<uint32_t, 16> kConditionTable = MakeConditionTable();

inline uint32_t Condition(uint32_t cc, uint32_t psw) {
  return (kConditionTable[cc & 0xF] >> (psw & 0x1F)) & 1;
}

// The bit of the 32-bit instruction word (first half-word low) that selects r20 + i in the
// register list of PREPARE and DISPOSE.
constexpr int kListBit[12] = {27, 26, 25, 24, 31, 30, 29, 28, 23, 22, 0, 21};

// The system registers this CPU has.
constexpr bool HasSystemRegister(uint32_t id) { return id <= kPSW || (id >= kCTPC && id <= kCTBP); }

inline void SetFlags(uint32_t& psw, uint32_t flags) { psw = (psw & ~0xFu) | flags; }
// Logical operations: OV cleared, CY kept.
inline void SetLogicFlags(uint32_t& psw, uint32_t result) {
  psw = (psw & ~(kPswZ | kPswS | kPswOV)) | ZeroSign(result);
}

inline uint32_t SaturatedAdd(uint32_t a, uint32_t b, uint32_t& psw) {
  uint32_t sum = a + b;
  uint32_t flags = AddFlags(a, b, sum);
  if (flags & kPswOV) {
    sum = static_cast<int32_t>(a) < 0 ? 0x80000000u : 0x7FFFFFFFu;
    flags = (flags & (kPswOV | kPswCY)) | ZeroSign(sum) | kPswSAT;
  }
  psw = (psw & ~0xFu) | flags;  // SAT is sticky: only ever set here
  return sum;
}

inline uint32_t SaturatedSub(uint32_t a, uint32_t b, uint32_t& psw) {
  uint32_t diff = a - b;
  uint32_t flags = SubFlags(a, b, diff);
  if (flags & kPswOV) {
    diff = static_cast<int32_t>(a) < 0 ? 0x80000000u : 0x7FFFFFFFu;
    flags = (flags & (kPswOV | kPswCY)) | ZeroSign(diff) | kPswSAT;
  }
  psw = (psw & ~0xFu) | flags;
  return diff;
}

// Shifts: CY is the last bit shifted out (0 for a count of 0), OV is cleared.
inline uint32_t ShiftLeft(uint32_t value, uint32_t count, uint32_t& psw) {
  count &= 31;
  const uint32_t result = value << count;
  const uint32_t cy = count ? (value >> (32 - count)) & 1 : 0;
  SetFlags(psw, ZeroSign(result) | (cy << 3));
  return result;
}
inline uint32_t ShiftRight(uint32_t value, uint32_t count, uint32_t& psw) {
  count &= 31;
  const uint32_t result = value >> count;
  const uint32_t cy = count ? (value >> (count - 1)) & 1 : 0;
  SetFlags(psw, ZeroSign(result) | (cy << 3));
  return result;
}
inline uint32_t ShiftArithmetic(uint32_t value, uint32_t count, uint32_t& psw) {
  count &= 31;
  const int32_t signed_value = static_cast<int32_t>(value);
  const uint32_t result = static_cast<uint32_t>(signed_value >> count);
  const uint32_t cy = count ? static_cast<uint32_t>(signed_value >> (count - 1)) & 1 : 0;
  SetFlags(psw, ZeroSign(result) | (cy << 3));
  return result;
}

inline uint32_t MultiplyHalf(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(a)) *
                               static_cast<int32_t>(static_cast<int16_t>(b)));
}

// DIV/DIVU/DIVH/DIVHU: quotient into reg2, remainder into reg3 (when `reg3` >= 0; written
// last, so it wins when reg2 = reg3). Flags S and Z describe the quotient; CY is kept.
inline void Divide(uint32_t* r, uint32_t& psw, uint32_t dividend, uint32_t divisor, bool is_signed,
                   uint32_t reg2, int reg3) {
  if (divisor == 0) {
    psw |= kPswOV;
    return;
  }
  uint32_t quotient, remainder;
  bool overflow = false;
  if (is_signed) {
    const int32_t a = static_cast<int32_t>(dividend), b = static_cast<int32_t>(divisor);
    if (a == INT32_MIN && b == -1) {
      quotient = 0x80000000u;
      remainder = 0;
      overflow = true;
    } else {
      quotient = static_cast<uint32_t>(a / b);
      remainder = static_cast<uint32_t>(a % b);
    }
  } else {
    quotient = dividend / divisor;
    remainder = dividend % divisor;
  }
  r[reg2] = quotient;
  if (reg3 >= 0) r[reg3] = remainder;
  psw = (psw & ~(kPswZ | kPswS | kPswOV)) | ZeroSign(quotient) | (overflow ? kPswOV : 0);
}

// SET1/NOT1/CLR1/TST1 (sub-operation 0 to 3) on bit `bit` of the byte at `address`: Z is set
// when the bit was 0 before.
inline void BitOperation(BoardMemory& mem, uint32_t& psw, uint32_t sub, uint32_t bit,
                         uint32_t address) {
  const uint8_t old_byte = mem.Read8(address);
  const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
  psw = (psw & ~kPswZ) | ((old_byte & mask) ? 0 : kPswZ);
  switch (sub) {
    case 0: mem.Write8(address, old_byte | mask); break;
    case 1: mem.Write8(address, old_byte ^ mask); break;
    case 2: mem.Write8(address, old_byte & static_cast<uint8_t>(~mask)); break;
    default: break;  // TST1 only tests
  }
}

}  // namespace

V850Cpu::V850Cpu(BoardMemory& memory) : memory_(memory) { Reset(0); }

void V850Cpu::Reset(uint32_t pc) {
  regs_ = CpuRegisters{};
  regs_.pc = pc & ~1u;
  regs_.sr[kPSW] = kPswID;
  halted_ = false;
}

RunResult V850Cpu::Run(uint64_t max_instructions) {
  RunResult result;
  if (halted_) {
    result.event = CpuEvent::kHalt;
    return result;
  }
  BoardMemory& mem = memory_;
  uint32_t* const r = regs_.r;
  uint32_t* const sr = regs_.sr;
  uint32_t pc = regs_.pc & ~1u;
  uint32_t psw = sr[kPSW] & 0xFF;
  r[0] = 0;
  uint64_t n = 0;
  // The page the instructions come from, kept across instructions (fetches still read memory
  // every time, so stores into code take effect at once). None while the code runs where reads
  // take the slow path: there every fetch does.
  const uint8_t* code_page = nullptr;
  uint32_t code_base = 0;

  while (n < max_instructions) {
    uint32_t word;
    if (const uint32_t offset = pc - code_base;
        code_page != nullptr && offset <= BoardMemory::kPageSize - 4) {
      word = BoardMemory::LoadWord(code_page + offset);
    } else {
      word = mem.Read32(pc);
      if (const uint8_t* page = mem.ReadPage(pc)) {
        code_page = page;
        code_base = pc & ~(BoardMemory::kPageSize - 1);
      }
    }
    const uint32_t hw1 = word & 0xFFFF;
    const uint32_t hw2 = word >> 16;
    const uint32_t r1 = hw1 & 0x1F;
    const uint32_t r2 = hw1 >> 11;

    switch ((hw1 >> 5) & 0x3F) {
      // ---- Format I: register, register ----
      case 0x00:  // MOV reg1, reg2 (NOP when both are r0)
        r[r2] = r[r1];
        pc += 2;
        break;
      case 0x01: {  // NOT
        const uint32_t v = ~r[r1];
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x02:
        if (r2 == 0) {  // SWITCH reg1
          const uint32_t base = pc + 2;
          const uint32_t entry = mem.Read16((base + (r[r1] << 1)) & ~1u);
          pc = (base + (Sext16(entry) << 1)) & ~1u;
          break;
        }
        if (r1 == 0) {  // DIVH with r0 as divisor: DBTRAP, the break half-words, else undefined
          if (hw1 == 0xF840) goto debug_trap;
          if (hw1 == kBreakUser || hw1 == kBreakStep || hw1 == kBreakSyscall) {
            result.event = CpuEvent::kBreakHalfword;
            result.halfword = static_cast<uint16_t>(hw1);
            goto stop;
          }
          goto illegal;
        }
        // DIVH reg1, reg2: the remainder is not kept
        Divide(r, psw, r[r2], Sext16(r[r1]), true, r2, -1);
        pc += 2;
        break;
      case 0x03:
        if (r2 == 0) {  // JMP [reg1]
          pc = r[r1] & ~1u;
          break;
        }
        if (hw1 & 0x10) {  // SLD.HU disp5[ep], reg2
          r[r2] = mem.Read16((r[30] + ((hw1 & 0xF) << 1)) & ~1u);
        } else {  // SLD.BU disp4[ep], reg2
          r[r2] = mem.Read8(r[30] + (hw1 & 0xF));
        }
        pc += 2;
        break;
      case 0x04:
        if (r2 == 0) {
          r[r1] &= 0xFF;  // ZXB
        } else {
          r[r2] = SaturatedSub(r[r1], r[r2], psw);  // SATSUBR
        }
        pc += 2;
        break;
      case 0x05:
        if (r2 == 0) {
          r[r1] = Sext8(r[r1]);  // SXB
        } else {
          r[r2] = SaturatedSub(r[r2], r[r1], psw);  // SATSUB
        }
        pc += 2;
        break;
      case 0x06:
        if (r2 == 0) {
          r[r1] &= 0xFFFF;  // ZXH
        } else {
          r[r2] = SaturatedAdd(r[r2], r[r1], psw);  // SATADD
        }
        pc += 2;
        break;
      case 0x07:
        if (r2 == 0) {
          r[r1] = Sext16(r[r1]);  // SXH
        } else {
          r[r2] = MultiplyHalf(r[r2], r[r1]);  // MULH
        }
        pc += 2;
        break;
      case 0x08: {  // OR
        const uint32_t v = r[r2] | r[r1];
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x09: {  // XOR
        const uint32_t v = r[r2] ^ r[r1];
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x0A: {  // AND
        const uint32_t v = r[r2] & r[r1];
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x0B:  // TST
        SetLogicFlags(psw, r[r2] & r[r1]);
        pc += 2;
        break;
      case 0x0C: {  // SUBR: reg2 = reg1 - reg2
        const uint32_t a = r[r1], b = r[r2], v = a - b;
        SetFlags(psw, SubFlags(a, b, v));
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x0D: {  // SUB
        const uint32_t a = r[r2], b = r[r1], v = a - b;
        SetFlags(psw, SubFlags(a, b, v));
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x0E: {  // ADD
        const uint32_t a = r[r2], b = r[r1], v = a + b;
        SetFlags(psw, AddFlags(a, b, v));
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x0F: {  // CMP
        const uint32_t a = r[r2], b = r[r1];
        SetFlags(psw, SubFlags(a, b, a - b));
        pc += 2;
        break;
      }

      // ---- Format II: immediate, register ----
      case 0x10:
      case 0x11:
        if (r2 == 0) {  // CALLT imm6
          const uint32_t ctbp = sr[kCTBP];
          sr[kCTPC] = pc + 2;
          sr[kCTPSW] = psw;
          const uint32_t offset = mem.Read16((ctbp + ((hw1 & 0x3F) << 1)) & ~1u);
          pc = (ctbp + offset) & ~1u;
          break;
        }
        if (hw1 & 0x20) {
          r[r2] = SaturatedAdd(r[r2], SignExtend(r1, 5), psw);  // SATADD imm5
        } else {
          r[r2] = SignExtend(r1, 5);  // MOV imm5
        }
        pc += 2;
        break;
      case 0x12: {  // ADD imm5
        const uint32_t a = r[r2], b = SignExtend(r1, 5), v = a + b;
        SetFlags(psw, AddFlags(a, b, v));
        r[r2] = v;
        pc += 2;
        break;
      }
      case 0x13: {  // CMP imm5
        const uint32_t a = r[r2], b = SignExtend(r1, 5);
        SetFlags(psw, SubFlags(a, b, a - b));
        pc += 2;
        break;
      }
      case 0x14:  // SHR imm5
        r[r2] = ShiftRight(r[r2], r1, psw);
        pc += 2;
        break;
      case 0x15:  // SAR imm5
        r[r2] = ShiftArithmetic(r[r2], r1, psw);
        pc += 2;
        break;
      case 0x16:  // SHL imm5
        r[r2] = ShiftLeft(r[r2], r1, psw);
        pc += 2;
        break;
      case 0x17:  // MULH imm5
        r[r2] = MultiplyHalf(r[r2], SignExtend(r1, 5));
        pc += 2;
        break;

      // ---- Format IV: short loads and stores relative to ep ----
      case 0x18:
      case 0x19:
      case 0x1A:
      case 0x1B:  // SLD.B disp7[ep], reg2
        r[r2] = Sext8(mem.Read8(r[30] + (hw1 & 0x7F)));
        pc += 2;
        break;
      case 0x1C:
      case 0x1D:
      case 0x1E:
      case 0x1F:  // SST.B reg2, disp7[ep]
        mem.Write8(r[30] + (hw1 & 0x7F), static_cast<uint8_t>(r[r2]));
        pc += 2;
        break;
      case 0x20:
      case 0x21:
      case 0x22:
      case 0x23:  // SLD.H disp8[ep], reg2
        r[r2] = Sext16(mem.Read16((r[30] + ((hw1 & 0x7F) << 1)) & ~1u));
        pc += 2;
        break;
      case 0x24:
      case 0x25:
      case 0x26:
      case 0x27:  // SST.H reg2, disp8[ep]
        mem.Write16((r[30] + ((hw1 & 0x7F) << 1)) & ~1u, static_cast<uint16_t>(r[r2]));
        pc += 2;
        break;
      case 0x28:
      case 0x29:
      case 0x2A:
      case 0x2B: {
        const uint32_t address = (r[30] + ((hw1 & 0x7E) << 1)) & ~3u;
        if (hw1 & 1) {
          mem.Write32(address, r[r2]);  // SST.W reg2, disp8[ep]
        } else {
          r[r2] = mem.Read32(address);  // SLD.W disp8[ep], reg2
        }
        pc += 2;
        break;
      }

      // ---- Format III: conditional branch ----
      case 0x2C:
      case 0x2D:
      case 0x2E:
      case 0x2F:
        if (Condition(hw1 & 0xF, psw)) {
          pc += SignExtend(((hw1 >> 11) << 4) | ((hw1 >> 3) & 0xE), 9);
        } else {
          pc += 2;
        }
        break;

      // ---- Format VI: 16-bit immediate, reg1, reg2 ----
      case 0x30: {  // ADDI
        const uint32_t a = r[r1], b = Sext16(hw2), v = a + b;
        SetFlags(psw, AddFlags(a, b, v));
        r[r2] = v;
        pc += 4;
        break;
      }
      case 0x31:
        if (r2 == 0) {  // MOV imm32, reg1
          r[r1] = hw2 | static_cast<uint32_t>(mem.Read16(pc + 4)) << 16;
          pc += 6;
        } else {  // MOVEA
          r[r2] = r[r1] + Sext16(hw2);
          pc += 4;
        }
        break;
      case 0x32:
      case 0x33:
        if (r2 == 0) {  // DISPOSE imm5, list12 [, [reg1]]
          const uint32_t list_word = hw1 | hw2 << 16;
          uint32_t sp = r[3] + (((hw1 >> 1) & 0x1F) << 2);
          for (int i = 11; i >= 0; --i) {  // r31 first, from the lowest slot up
            if (list_word >> kListBit[i] & 1) {
              r[20 + i] = mem.Read32(sp & ~3u);
              sp += 4;
            }
          }
          r[3] = sp;
          const uint32_t jump = hw2 & 0x1F;
          pc = jump ? (r[jump] & ~1u) : pc + 4;
          break;
        }
        if (hw1 & 0x20) {
          r[r2] = SaturatedSub(r[r1], Sext16(hw2), psw);  // SATSUBI
        } else {
          r[r2] = r[r1] + (hw2 << 16);  // MOVHI
        }
        pc += 4;
        break;
      case 0x34: {  // ORI
        const uint32_t v = r[r1] | hw2;
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 4;
        break;
      }
      case 0x35: {  // XORI
        const uint32_t v = r[r1] ^ hw2;
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 4;
        break;
      }
      case 0x36: {  // ANDI
        const uint32_t v = r[r1] & hw2;
        SetLogicFlags(psw, v);
        r[r2] = v;
        pc += 4;
        break;
      }
      case 0x37:  // MULHI imm16, reg1, reg2
        r[r2] = MultiplyHalf(r[r1], hw2);
        pc += 4;
        break;

      // ---- Format VII: loads and stores with a 16-bit displacement ----
      case 0x38:  // LD.B
        r[r2] = Sext8(mem.Read8(r[r1] + Sext16(hw2)));
        pc += 4;
        break;
      case 0x39:
        if (hw2 & 1) {  // LD.W
          r[r2] = mem.Read32((r[r1] + Sext16(hw2 & ~1u)) & ~3u);
        } else {  // LD.H
          r[r2] = Sext16(mem.Read16((r[r1] + Sext16(hw2)) & ~1u));
        }
        pc += 4;
        break;
      case 0x3A:  // ST.B
        mem.Write8(r[r1] + Sext16(hw2), static_cast<uint8_t>(r[r2]));
        pc += 4;
        break;
      case 0x3B:
        if (hw2 & 1) {  // ST.W
          mem.Write32((r[r1] + Sext16(hw2 & ~1u)) & ~3u, r[r2]);
        } else {  // ST.H
          mem.Write16((r[r1] + Sext16(hw2)) & ~1u, static_cast<uint16_t>(r[r2]));
        }
        pc += 4;
        break;

      // ---- Format V (JR, JARL), PREPARE, LD.BU ----
      case 0x3C:
      case 0x3D:
        if (!(hw2 & 1)) {  // JARL disp22, reg2 (JR when reg2 is r0)
          const uint32_t disp = SignExtend(((hw1 & 0x3F) << 16) | hw2, 22);
          r[r2] = pc + 4;
          pc += disp;
          break;
        }
        if (r2 == 0 && ((hw2 & 0x1F) == 0x01 || (hw2 & 0x07) == 0x03)) {  // PREPARE
          const uint32_t list_word = hw1 | hw2 << 16;
          uint32_t sp = r[3];
          for (int i = 0; i < 12; ++i) {  // r20 first, into the highest slot
            if (list_word >> kListBit[i] & 1) {
              sp -= 4;
              mem.Write32(sp & ~3u, r[20 + i]);
            }
          }
          sp -= ((hw1 >> 1) & 0x1F) << 2;
          r[3] = sp;
          switch (hw2 & 0x1F) {
            case 0x01: pc += 4; break;
            case 0x03:
              r[30] = sp;
              pc += 4;
              break;
            case 0x0B:
              r[30] = Sext16(mem.Read16(pc + 4));
              pc += 6;
              break;
            case 0x13:
              r[30] = static_cast<uint32_t>(mem.Read16(pc + 4)) << 16;
              pc += 6;
              break;
            default:
              r[30] = mem.Read32(pc + 4);
              pc += 8;
              break;  // 0x1B
          }
          break;
        }
        // LD.BU disp16[reg1], reg2: displacement bit 0 is hw1 bit 5
        r[r2] = mem.Read8(r[r1] + Sext16((hw2 & ~1u) | ((hw1 >> 5) & 1)));
        pc += 4;
        break;

      // ---- Format VIII: bit operations on memory ----
      case 0x3E:
        BitOperation(mem, psw, hw1 >> 14, (hw1 >> 11) & 7, r[r1] + Sext16(hw2));
        pc += 4;
        break;

      // ---- Extended group: formats IX to XII, LD.HU ----
      case 0x3F:
        if (hw2 & 1) {  // LD.HU disp16[reg1], reg2
          r[r2] = mem.Read16((r[r1] + Sext16(hw2 & ~1u)) & ~1u);
          pc += 4;
          break;
        }
        switch ((hw2 >> 5) & 0x3F) {
          case 0x00:  // SETF cccc, reg2
            if (hw2 != 0x0000) goto illegal;
            r[r2] = Condition(hw1 & 0xF, psw);
            break;
          case 0x01:  // LDSR reg (hw1 bits 4-0), regID (hw1 bits 15-11)
            if (hw2 != 0x0020) goto illegal;
            if (r2 == kPSW) {
              psw = r[r1] & 0xFF;
            } else if (HasSystemRegister(r2) && r2 != kECR) {
              sr[r2] = r[r1];
            }
            break;
          case 0x02:  // STSR regID (hw1 bits 4-0), reg2
            if (hw2 != 0x0040) goto illegal;
            r[r2] = r1 == kPSW ? psw : (HasSystemRegister(r1) ? sr[r1] : 0);
            break;
          case 0x04:  // SHR reg1, reg2
            if (hw2 != 0x0080) goto illegal;
            r[r2] = ShiftRight(r[r2], r[r1], psw);
            break;
          case 0x05:  // SAR reg1, reg2
            if (hw2 != 0x00A0) goto illegal;
            r[r2] = ShiftArithmetic(r[r2], r[r1], psw);
            break;
          case 0x06:  // SHL reg1, reg2
            if (hw2 != 0x00C0) goto illegal;
            r[r2] = ShiftLeft(r[r2], r[r1], psw);
            break;
          case 0x07:  // SET1/NOT1/CLR1/TST1 reg2, [reg1]
            if ((hw2 & ~0x0006u) != 0x00E0) goto illegal;
            BitOperation(mem, psw, (hw2 >> 1) & 3, r[r2], r[r1]);
            break;
          case 0x08:  // TRAP vector
            if (hw2 != 0x0100 || r2 != 0) goto illegal;
            goto trap;
          case 0x09:  // HALT
            if (hw1 != 0x07E0 || hw2 != 0x0120) goto illegal;
            pc += 4;
            ++n;
            halted_ = true;
            result.event = CpuEvent::kHalt;
            goto stop;
          case 0x0A:
            if (hw1 != 0x07E0) goto illegal;
            if (hw2 == 0x0140) {  // RETI
              if ((psw & kPswEP) || !(psw & kPswNP)) {
                pc = sr[kEIPC] & ~1u;
                psw = sr[kEIPSW] & 0xFF;
              } else {
                pc = sr[kFEPC] & ~1u;
                psw = sr[kFEPSW] & 0xFF;
              }
            } else if (hw2 == 0x0144) {  // CTRET
              pc = sr[kCTPC] & ~1u;
              psw = sr[kCTPSW] & 0xFF;
            } else if (hw2 == 0x0146) {  // DBRET
              pc = sr[kDBPC] & ~1u;
              psw = sr[kDBPSW] & 0xFF;
            } else {
              goto illegal;
            }
            r[0] = 0;
            ++n;
            continue;  // the PC is already the return address
          case 0x0B:   // DI, EI
            if (hw2 != 0x0160) goto illegal;
            if (hw1 == 0x07E0) {
              psw |= kPswID;
            } else if (hw1 == 0x87E0) {
              psw &= ~kPswID;
            } else {
              goto illegal;
            }
            break;
          case 0x10:  // SASF cccc, reg2
            if (hw2 != 0x0200) goto illegal;
            r[r2] = (r[r2] << 1) | Condition(hw1 & 0xF, psw);
            break;
          case 0x11: {  // MUL / MULU reg1, reg2, reg3
            const uint32_t low = hw2 & 0x07FF;
            if (low != 0x0220 && low != 0x0222) goto illegal;
            const uint32_t a = r[r2], b = r[r1];
            const uint64_t product =
                low == 0x0220
                    ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(a)) *
                                            static_cast<int32_t>(b))
                    : static_cast<uint64_t>(a) * b;
            r[r2] = static_cast<uint32_t>(product);
            r[hw2 >> 11] = static_cast<uint32_t>(product >> 32);  // wins when reg2 = reg3
            break;
          }
          case 0x12:
          case 0x13: {  // MUL imm9 (signed) / MULU imm9 (unsigned), reg2, reg3
            const uint32_t low = hw2 & 0x07C3;
            if (low != 0x0240 && low != 0x0242) goto illegal;
            const uint32_t imm9 = r1 | ((hw2 >> 2) & 0xF) << 5;
            const uint32_t a = r[r2];
            const uint64_t product =
                low == 0x0240
                    ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(a)) *
                                            static_cast<int32_t>(SignExtend(imm9, 9)))
                    : static_cast<uint64_t>(a) * imm9;
            r[r2] = static_cast<uint32_t>(product);
            r[hw2 >> 11] = static_cast<uint32_t>(product >> 32);
            break;
          }
          case 0x14: {  // DIVH / DIVHU reg1, reg2, reg3
            const uint32_t low = hw2 & 0x07FF;
            if (low == 0x0280) {
              Divide(r, psw, r[r2], Sext16(r[r1]), true, r2, static_cast<int>(hw2 >> 11));
            } else if (low == 0x0282) {
              Divide(r, psw, r[r2], r[r1] & 0xFFFF, false, r2, static_cast<int>(hw2 >> 11));
            } else {
              goto illegal;
            }
            break;
          }
          case 0x16: {  // DIV / DIVU reg1, reg2, reg3
            const uint32_t low = hw2 & 0x07FF;
            if (low == 0x02C0) {
              Divide(r, psw, r[r2], r[r1], true, r2, static_cast<int>(hw2 >> 11));
            } else if (low == 0x02C2) {
              Divide(r, psw, r[r2], r[r1], false, r2, static_cast<int>(hw2 >> 11));
            } else {
              goto illegal;
            }
            break;
          }
          case 0x18:  // CMOV cccc, imm5, reg2, reg3
            if ((hw2 & 0x07E1) != 0x0300) goto illegal;
            r[hw2 >> 11] = Condition(hw2 >> 1, psw) ? SignExtend(r1, 5) : r[r2];
            break;
          case 0x19:  // CMOV cccc, reg1, reg2, reg3
            if ((hw2 & 0x07E1) != 0x0320) goto illegal;
            r[hw2 >> 11] = Condition(hw2 >> 1, psw) ? r[r1] : r[r2];
            break;
          case 0x1A: {  // BSW / BSH / HSW reg2, reg3
            if (r1 != 0) goto illegal;
            const uint32_t v = r[r2];
            uint32_t result_value, flags;
            switch (hw2 & 0x07FF) {
              case 0x0340: {  // BSW: CY when any byte of the result is 0
                result_value = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
                const bool zero_byte = !(result_value & 0xFF) || !(result_value & 0xFF00) ||
                                       !(result_value & 0xFF0000) || !(result_value & 0xFF000000);
                flags = ZeroSign(result_value) | (zero_byte ? kPswCY : 0);
                break;
              }
              case 0x0342: {  // BSH: CY and Z look at the lower half-word only
                result_value = ((v << 8) & 0xFF00FF00) | ((v >> 8) & 0x00FF00FF);
                const bool zero_byte = !(result_value & 0xFF) || !(result_value & 0xFF00);
                flags = ((result_value & 0xFFFF) == 0 ? kPswZ : 0) | ((result_value >> 31) << 1) |
                        (zero_byte ? kPswCY : 0);
                break;
              }
              case 0x0344: {  // HSW: CY when either half-word of the result is 0
                result_value = (v << 16) | (v >> 16);
                const bool zero_half = !(result_value & 0xFFFF) || !(result_value >> 16);
                flags = ZeroSign(result_value) | (zero_half ? kPswCY : 0);
                break;
              }
              default: goto illegal;
            }
            SetFlags(psw, flags);
            r[hw2 >> 11] = result_value;
            break;
          }
          default: goto illegal;
        }
        pc += 4;
        break;
    }
    r[0] = 0;
    ++n;
    continue;

  trap:  // TRAP: vector in the reg1 field
    sr[kEIPC] = pc + 4;
    sr[kEIPSW] = psw;
    sr[kECR] = (sr[kECR] & 0xFFFF0000u) | (0x40 + r1);
    psw |= kPswEP | kPswID;
    result.event = CpuEvent::kTrap;
    goto raised;
  debug_trap:
    sr[kDBPC] = pc + 2;
    sr[kDBPSW] = psw;
    psw |= kPswNP | kPswEP | kPswID;
    result.event = CpuEvent::kDebugTrap;
    goto raised;
  illegal:
    sr[kDBPC] = pc + 4;
    sr[kDBPSW] = psw;
    psw |= kPswNP | kPswEP | kPswID;
    result.event = CpuEvent::kException;
  raised:
    // The exception is entered; the PC stays on the raising instruction for the monitor.
    result.fault_pc = pc;
    ++n;
    goto stop;
  }

stop:
  r[0] = 0;
  regs_.pc = pc;
  sr[kPSW] = psw;
  result.executed = n;
  instruction_count_ += n;
  return result;
}

}  // namespace vboard

// Encoders of V850E instructions for the unwinder's fixtures.
#include "tests/target/unwind/v850_code.h"

#include <algorithm>

namespace v850 {

namespace {

// Encodes single instructions as half-words and gathers them into a program that is completed when
// it is written. Emit stores each half-word of an encoder's result with its own address, so At can
// leave gaps. Jumps, branches and table entries are stored with a label name, which lets a label
// be defined after its use; WriteTo fills in their bits from the final label addresses.
uint16_t H(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t Reg2(uint32_t reg) { return H(reg << 11); }

// The PREPARE/DISPOSE list: list bits 0 to 10 (r31, r29, r28, r23, r22, r21, r20, r27, r26,
// r25, r24) in hw2 bits 15-5; r30 in hw1 bit 0.
uint32_t ListBits(uint32_t registers) {
  // The index is the list bit and the value its register: r31 and r29 give bits 0 and 1, so a list
  // of 3. Registers below r20 are ignored, and r30 is left to the callers.
  static constexpr int kRegisterOfBit[11] = {31, 29, 28, 23, 22, 21, 20, 27, 26, 25, 24};
  uint32_t list = 0;
  for (int bit = 0; bit < 11; ++bit)
    if (registers >> kRegisterOfBit[bit] & 1) list |= 1u << bit;
  return list;
}

}  // namespace

Code Nop() { return {0x0000}; }
// The mask keeps five bits of two's complement, for -16 to 15: adding -4 to r3 gives 0x1A5C, while
// 16 would encode as -16.
Code AddImm(int32_t imm5, uint32_t reg2) { return {H(Reg2(reg2) | 0x0240 | (imm5 & 0x1F))}; }
Code Addi(int32_t imm16, uint32_t reg1, uint32_t reg2) {
  return {H(Reg2(reg2) | 0x0600 | reg1), H(static_cast<uint32_t>(imm16))};
}
Code Movea(int32_t imm16, uint32_t reg1, uint32_t reg2) {
  return {H(Reg2(reg2) | 0x0620 | reg1), H(static_cast<uint32_t>(imm16))};
}
Code MovReg(uint32_t reg1, uint32_t reg2) { return {H(Reg2(reg2) | reg1)}; }
Code MovImm(int32_t imm5, uint32_t reg2) { return {H(Reg2(reg2) | 0x0200 | (imm5 & 0x1F))}; }
Code Sub(uint32_t reg1, uint32_t reg2) { return {H(Reg2(reg2) | 0x01A0 | reg1)}; }
Code StoreWord(uint32_t reg2, int32_t disp, uint32_t reg1) {
  // Bit 0 of the second half-word selects the word form and is no part of the displacement;
  // StoreHalf leaves it clear.
  return {H(Reg2(reg2) | 0x0760 | reg1), H((static_cast<uint32_t>(disp) & ~1u) | 1)};
}
Code StoreHalf(uint32_t reg2, int32_t disp, uint32_t reg1) {
  return {H(Reg2(reg2) | 0x0760 | reg1), H(static_cast<uint32_t>(disp) & ~1u)};
}
Code LoadWord(int32_t disp, uint32_t reg1, uint32_t reg2) {
  return {H(Reg2(reg2) | 0x0720 | reg1), H((static_cast<uint32_t>(disp) & ~1u) | 1)};
}
Code ShortStoreWord(uint32_t reg2, uint32_t disp) {
  // Bits 6 to 1 hold the displacement in words, so 8 becomes 4 here. It must be a multiple of 4 up
  // to 252; 256 would wrap to 0.
  return {H(Reg2(reg2) | 0x0500 | ((disp >> 1) & 0x7E) | 1)};
}
Code ShortLoadWord(uint32_t disp, uint32_t reg2) {
  return {H(Reg2(reg2) | 0x0500 | ((disp >> 1) & 0x7E))};
}
Code Jmp(uint32_t reg1) { return {H(0x0060 | reg1)}; }
Code Ctret() { return {0x07E0, 0x0144}; }
Code Callt(uint32_t imm6) { return {H(0x0200 | (imm6 & 0x3F))}; }
Code CmpImm(int32_t imm5, uint32_t reg2) { return {H(Reg2(reg2) | 0x0260 | (imm5 & 0x1F))}; }
Code Prepare(uint32_t registers, uint32_t imm5, bool sp_form) {
  // With r29 and r31 in the list and imm5 2, the half-words are 0x0784 and 0x0061.
  return {H(0x0780 | (imm5 & 0x1F) << 1 | (registers >> 30 & 1)),
          H(ListBits(registers) << 5 | (sp_form ? 0x03 : 0x01))};
}
Code Dispose(uint32_t imm5, uint32_t registers, uint32_t reg1) {
  return {H(0x0640 | (imm5 & 0x1F) << 1 | (registers >> 30 & 1)),
          H(ListBits(registers) << 5 | (reg1 & 0x1F))};
}

void Program::Label(const std::string& name) { labels_[name] = address_; }

void Program::Emit(const Code& code) {
  for (uint16_t h : code) {
    halves_.push_back({address_, h, Fixup::kNone, {}, 0});
    address_ += 2;
  }
}

void Program::Jarl(const std::string& name, uint32_t reg2) {
  halves_.push_back({address_, Reg2(reg2), Fixup::kJarl, name, 0});
  halves_.push_back({address_ + 2, 0, Fixup::kNone, {}, 0});
  address_ += 4;
}

void Program::Jr(const std::string& name) { Jarl(name, 0); }

void Program::Br(const std::string& name) { Branch(5, name); }

void Program::Branch(uint32_t condition, const std::string& name) {
  halves_.push_back({address_, 0, Fixup::kBr, name, condition & 0xF});
  address_ += 2;
}

void Program::TableEntry(const std::string& name, uint32_t base) {
  halves_.push_back({address_, 0, Fixup::kTable, name, base});
  address_ += 2;
}

uint32_t Program::Address(const std::string& name) const {
  auto found = labels_.find(name);
  return found == labels_.end() ? 0xFFFFFFFF : found->second;
}

bool Program::WriteTo(vboard::Board& board) const {
  for (size_t i = 0; i < halves_.size(); ++i) {
    const Half& h = halves_[i];
    uint16_t value = h.value;
    if (h.fixup != Fixup::kNone) {
      const uint32_t target = Address(h.target);
      if (target == 0xFFFFFFFF) return false;
      // The subtraction wraps for a backward target: from 0x100010 to 0x100000 is 0xFFFFFFF0,
      // whose low bits are the signed displacement. It must fit 22 bits for a JARL and 9 for a
      // branch, as higher bits are cut off.
      const uint32_t disp = target - h.address;
      if (h.fixup == Fixup::kJarl) {
        value = H(value | 0x0780 | ((disp >> 16) & 0x3F));
        board.memory().Write16(h.address + 2, H(disp & ~1u));
      } else if (h.fixup == Fixup::kBr) {
        // Displacement bits 8 to 4 go to bits 15 to 11, and bits 3 to 1 to bits 6 to 4. A BR to 6
        // bytes ahead gives 0x05B5.
        value = H(((disp >> 4) & 0x1F) << 11 | 0x0580 | ((disp >> 1) & 7) << 4 | h.base);
      } else {
        value = H(target - h.base);
      }
    }
    // The second half of a JARL was written with its displacement above.
    if (i > 0 && halves_[i - 1].fixup == Fixup::kJarl) continue;
    board.memory().Write16(h.address, value);
  }
  return true;
}

uint32_t Program::Lowest() const {
  uint32_t low = 0xFFFFFFFF;
  for (const Half& h : halves_) low = std::min(low, h.address);
  return low;
}

// The end is exclusive, one past the last byte. An empty program gives 0 here and 0xFFFFFFFF from
// Lowest.
uint32_t Program::End() const {
  uint32_t end = 0;
  for (const Half& h : halves_) end = std::max(end, h.address + 2);
  return end;
}

}  // namespace v850

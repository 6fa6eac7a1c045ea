// Hand-made V850E code for the unwinder's tests: encoders of the instructions prologues, calls
// and returns are made of, and a program of half-words placed at chosen addresses in board
// memory, with a label per function so that calls can name their targets.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"

namespace v850 {

constexpr uint32_t kSp = 3;
constexpr uint32_t kEp = 30;
constexpr uint32_t kLp = 31;

using Code = std::vector<uint16_t>;

Code Nop();
Code AddImm(int32_t imm5, uint32_t reg2);                    // ADD imm5, reg2
Code Addi(int32_t imm16, uint32_t reg1, uint32_t reg2);      // ADDI imm16, reg1, reg2
Code Movea(int32_t imm16, uint32_t reg1, uint32_t reg2);     // MOVEA imm16, reg1, reg2
Code MovReg(uint32_t reg1, uint32_t reg2);                   // MOV reg1, reg2
Code MovImm(int32_t imm5, uint32_t reg2);                    // MOV imm5, reg2
Code Sub(uint32_t reg1, uint32_t reg2);                      // SUB reg1, reg2
Code StoreWord(uint32_t reg2, int32_t disp, uint32_t reg1);  // ST.W reg2, disp[reg1]
Code StoreHalf(uint32_t reg2, int32_t disp, uint32_t reg1);  // ST.H reg2, disp[reg1]
Code LoadWord(int32_t disp, uint32_t reg1, uint32_t reg2);   // LD.W disp[reg1], reg2
Code ShortStoreWord(uint32_t reg2, uint32_t disp);           // SST.W reg2, disp[ep]
Code ShortLoadWord(uint32_t disp, uint32_t reg2);            // SLD.W disp[ep], reg2
Code Jmp(uint32_t reg1);                                     // JMP [reg1]
Code Ctret();
Code Callt(uint32_t imm6);
Code CmpImm(int32_t imm5, uint32_t reg2);  // CMP imm5, reg2
// PREPARE {registers}, imm5 (registers: bit n for rn, r20 to r31); `sp_form` sets ep = sp.
Code Prepare(uint32_t registers, uint32_t imm5, bool sp_form = false);
// DISPOSE imm5, {registers}, [reg1] (reg1 0: no return).
Code Dispose(uint32_t imm5, uint32_t registers, uint32_t reg1);

// A program in board memory. Emitting at the current address advances it; calls and branches
// to labels are resolved when the program is written.
class Program {
 public:
  void At(uint32_t address) { address_ = address; }
  uint32_t Here() const { return address_; }
  // Defines `name` at the current address (a function: a symbol when the program is loaded).
  void Label(const std::string& name);
  void Emit(const Code& code);
  // JARL name, reg2 (lp for a call, r10 for a prologue routine); JR name; BR name.
  void Jarl(const std::string& name, uint32_t reg2 = kLp);
  void Jr(const std::string& name);
  void Br(const std::string& name);
  // Bcond name (condition code 0 to 15; 2 is BE).
  void Branch(uint32_t condition, const std::string& name);
  // A half-word of data (a CALLT table entry: the offset of `name` from `base`).
  void TableEntry(const std::string& name, uint32_t base);

  uint32_t Address(const std::string& name) const;
  const std::map<std::string, uint32_t>& labels() const { return labels_; }
  // Writes every half-word into the board's memory; false when a label is missing.
  bool WriteTo(vboard::Board& board) const;
  // The lowest and highest address written (for the code range).
  uint32_t Lowest() const;
  uint32_t End() const;

 private:
  enum class Fixup { kNone, kJarl, kBr, kTable };
  struct Half {
    uint32_t address;
    uint16_t value;
    Fixup fixup;
    std::string target;
    uint32_t base;  // a table entry's base, a branch's condition
  };
  uint32_t address_ = 0x100000;
  std::vector<Half> halves_;
  std::map<std::string, uint32_t> labels_;
};

}  // namespace v850

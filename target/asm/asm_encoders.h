// The encoders of the line assembler, one per format decoder number of OpcodeTable: each puts
// the operand values into the instruction words of its row and checks that every value fits its
// field.
#pragma once
#include <cstdint>

#include "target/disasm/opcode_table.h"

// One instruction of what an encoder wrote: the row whose instruction it is and its length in
// halfwords.
struct EncodedInstruction {
  const OpcodeRow* row;
  int length;
};

// What an encoder made of the operand values.
enum class EncodeStatus : uint8_t {
  kEncoded,        // the instruction words hold the row's instruction
  kOutOfRange,     // a value does not fit its field
  kRowDoesNotFit,  // the operands do not fit this row; the next row is tried
};

// What an encoder wrote: one instruction, or two (MOV written as MOVHI and MOVEA without the
// V850E extensions), and whether it could.
struct EncodedWords {
  EncodedInstruction part[2];
  int count;
  EncodeStatus status = EncodeStatus::kEncoded;
};

// Encodes OperandValues into InstructionWords by the encoder of the row's decoder number.
// InstructionWords must hold the row's start: hw1 its first value, the second-halfword state its
// second value, hw2 its second value AND second mask, no extra halfwords. `condition` is the
// condition code of SETF, SASF and CMOV. DisassemblyAddress is the address of the line (branch
// displacements are taken from it).
// The result's status tells whether the words hold the instruction.
EncodedWords EncodeOperands(const OpcodeRow* row, uint16_t condition);

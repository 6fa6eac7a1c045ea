// Mnemonic and row search of the line assembler, over the disassembler's tables.
//
// After an encoder has written a row's instruction the words are decoded again with the
// disassembler's own row search: where the architecture gives an encoding of the row to another
// instruction (DIVH into r0 is SWITCH, SLD.BU into r0 is JMP, MOVHI into r0 is DISPOSE, ...),
// the words would not do what the line says, so the row does not fit.
#include "target/asm/assembler.h"

#include <cctype>
#include <cstring>

#include "target/asm/asm_encoders.h"
#include "target/asm/asm_names.h"
#include "target/asm/asm_operands.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"

namespace {

// Longer than any row name with a condition behind it; a longer mnemonic fits no row.
constexpr size_t kMnemonicTextSize = 16;
// The condition code that has no name: SETF, SASF and CMOV alone, as the disassembler shows it.
constexpr uint16_t kConditionAlways = 5;

bool IsBlankOrControl(unsigned char c) { return c <= ' '; }

// SETF, SASF and CMOV carry their condition in the mnemonic.
bool TakesCondition(const OpcodeRow* row) {
  return row->decoder == 14 || row->decoder == 27 || row->decoder == 28;
}

// Whether the row fits the typed mnemonic (upper case) and the operand template; for the
// condition rows the rest of the mnemonic must be exactly a condition name.
bool RowFits(const OpcodeRow* row, const char* mnemonic, int operand_template,
             uint16_t* condition) {
  if (row->operand_template != operand_template) return false;
  size_t n = strnlen(row->mnemonic, sizeof row->mnemonic);
  if (std::strncmp(row->mnemonic, mnemonic, n) != 0) return false;
  const char* rest = mnemonic + n;
  if (!TakesCondition(row)) return *rest == '\0';
  if (!(CpuFeatures & kCpuFeatureV850e)) return false;
  if (*rest == '\0') {
    *condition = kConditionAlways;
    return true;
  }
  int length = 0;
  uint16_t code = LookupConditionName(rest, &length);
  if (code == kNoConditionCode || rest[length] != '\0') return false;
  *condition = code;
  return true;
}

// The row's start: its first value, its second value as the second-halfword state.
void StartWords(const OpcodeRow* row) {
  InstructionWords = {};
  InstructionWords.hw1 = row->first_value;
  InstructionWords.second_state = row->second_value;
  InstructionWords.hw2 = static_cast<uint16_t>(row->second_value & row->second_mask);
}

// Rows that are one instruction: synonyms under another name (BL for BC, LD.W for LD.H), the
// operand forms of one instruction that differ only in what hw2 must hold (DISPOSE with r0 as
// its jump register is the form without one), and NOP, the code of MOV r0,r0.
bool SameInstruction(const OpcodeRow* encoded, const OpcodeRow* decoded) {
  if (encoded == decoded) return true;
  if (encoded->first_value == decoded->first_value && encoded->first_mask == decoded->first_mask &&
      encoded->second_value == decoded->second_value && encoded->decoder == decoded->decoder) {
    return true;
  }
  return encoded->decoder == 2 && std::strcmp(encoded->mnemonic, "MOV") == 0 &&
         std::strcmp(decoded->mnemonic, "NOP") == 0;
}

// Decodes the encoded words again: each instruction must be read back as its row, with its
// length. The decoding state is put back as the assembly left it.
bool DecodesAsEncoded(const EncodedWords& encoded) {
  const InstructionWordsType words = InstructionWords;
  const uint32_t address = DisassemblyAddress;
  const uint16_t halfwords[4] = {words.hw1, words.hw2, words.hw3, words.hw4};
  bool same = true;
  int at = 0;
  for (int i = 0; i < encoded.count && same; ++i) {
    const EncodedInstruction& part = encoded.part[i];
    InstructionWords = {};
    uint16_t* slots[4] = {&InstructionWords.hw1, &InstructionWords.hw2, &InstructionWords.hw3,
                          &InstructionWords.hw4};
    for (int k = 0; k < part.length && at + k < 4; ++k) *slots[k] = halfwords[at + k];
    const OpcodeRow* decoded = DecodeInstructionWords(address + 2 * static_cast<uint32_t>(at));
    same =
        decoded && SameInstruction(part.row, decoded) && DecodedInstructionLength() == part.length;
    at += part.length;
  }
  InstructionWords = words;
  DisassemblyAddress = address;
  return same;
}

// Searches one table; true with the words encoded.
bool SearchTable(const OpcodeRow* table, const char* mnemonic, int operand_template) {
  for (const OpcodeRow* row = table; row->first_mask != 0; ++row) {
    uint16_t condition = 0;
    if (!RowFits(row, mnemonic, operand_template, &condition)) continue;
    StartWords(row);
    EncodedWords encoded = EncodeOperands(row, condition);
    if (encoded.status == EncodeStatus::kRowDoesNotFit) continue;
    if (encoded.status == EncodeStatus::kOutOfRange) return false;
    if (!DecodesAsEncoded(encoded)) continue;
    CurrentOpcodeRow = row;
    return true;
  }
  return false;
}

}  // namespace

bool AssembleLine(const char* text) {
  InstructionWords.extra_count = 0;
  const char* p = text;
  while (*p && IsBlankOrControl(static_cast<unsigned char>(*p))) ++p;

  // The mnemonic runs up to the first character at or below a blank, in any case.
  char mnemonic[kMnemonicTextSize] = {};
  size_t length = 0;
  for (; !IsBlankOrControl(static_cast<unsigned char>(p[length])); ++length) {
    if (length + 1 < sizeof mnemonic) {
      mnemonic[length] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[length])));
    }
  }
  if (length == 0 || length >= sizeof mnemonic) return false;

  int operand_template = 0;
  OperandShape shape = {};
  if (!ParseOperands(p + length, &shape)) return false;
  operand_template = FindOperandTemplate(shape);
  if (operand_template < 0) return false;
  CurrentTemplateNumber = static_cast<uint16_t>(operand_template);

  // The V850E rows first; whatever ends their search, the base rows are tried after them.
  const bool v850e = CpuFeatures & kCpuFeatureV850e;
  for (int table = v850e ? 0 : 1; table < 2; ++table) {
    if (SearchTable(OpcodeTable[table], mnemonic, operand_template)) return true;
  }
  InstructionWords = {};
  return false;
}

int AssembledLength() {
  return InstructionWords.second_state ? 2 + InstructionWords.extra_count : 1;
}

// The V850E instruction tables shared by the disassembler and the line assembler: the opcode
// rows (matched against the first and second halfword), the operand templates that lay the
// operands out as text, the condition names and the system register names.
#pragma once
#include <cstdint>

// One instruction form. A row whose first mask is 0 ends its table.
struct OpcodeRow {
  char mnemonic[8];      // NUL-padded ASCII
  uint16_t first_value;  // compared with hw1 under first_mask
  uint16_t first_mask;
  uint16_t decoder;           // format decoder (and assembler encoder) number, 1 to 31
  uint16_t operand_template;  // index into OperandTemplateTable, 0 to 17
  uint16_t second_value;      // nonzero: the instruction has at least two halfwords
  uint16_t second_mask;       // nonzero: (hw2 AND second_mask) must equal second_value
};

constexpr int kV850eRowCount = 36;
constexpr int kBaseRowCount = 82;
// The V850E extension rows, searched first when CpuFeatures bit 6 is set.
extern const OpcodeRow V850eOpcodeRows[kV850eRowCount + 1];
// The base V850 rows, searched after the extension rows (or alone).
extern const OpcodeRow BaseOpcodeRows[kBaseRowCount + 1];
// [0] the V850E extension table, [1] the base table.
extern const OpcodeRow* const OpcodeTable[2];

// The first row, V850E table first, with this mnemonic and operand template; null when none.
// The line assembler finds the rows it substitutes (MOV written as MOVEA or MOVHI) by it.
const OpcodeRow* FindOpcodeRow(const char* mnemonic, uint16_t operand_template);

// CPU feature bits; bit 6 enables the V850E rows and operand forms. Never changed at run time.
constexpr uint16_t kCpuFeatureV850e = 0x0040;
extern uint16_t CpuFeatures;

// Operand template codes.
constexpr uint8_t kOperandGeneralRegister = 0x01;  // consumes an operand
constexpr uint8_t kOperandSystemRegister = 0x42;   // consumes an operand
constexpr uint8_t kOperandSignedValue = 0x60;      // consumes an operand
constexpr uint8_t kOperandUnsignedValue = 0x70;    // consumes an operand
constexpr uint8_t kOperandComma = 0x50;
constexpr uint8_t kOperandOpenBracket = 0x51;
constexpr uint8_t kOperandCloseBracket = 0x52;

constexpr int kOperandTemplateCount = 18;
constexpr int kOperandTemplateLength = 8;  // codes per template; a shorter one ends with 0
extern const uint8_t OperandTemplateTable[kOperandTemplateCount][kOperandTemplateLength];

struct ConditionName {
  char name[3];   // one or two letters, NUL-terminated
  uint16_t code;  // 4-bit condition code
};
constexpr int kConditionNameCount = 19;
extern const ConditionName ConditionNameTable[kConditionNameCount];
// The disassembler's name of a condition code: the first table entry with that code, or null
// (code 5, "always", has no entry).
const char* ConditionNameOfCode(uint16_t code);

constexpr int kSystemRegisterCount = 32;
// Names of system registers 0 to 31; "" for a number without a name.
extern const char* const SystemRegisterNames[kSystemRegisterCount];

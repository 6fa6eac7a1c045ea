// The operand reader of the line assembler: splits the operand text of a line into items by the
// operand token table (registers, system registers, punctuation, values), gives the operand
// shape (one template code per item) with the values in OperandValues, and finds the operand
// template of OperandTemplateTable that has exactly that shape.
#pragma once
#include <cstddef>
#include <cstdint>

// How a token of the table is matched.
enum class OperandTokenKind : uint8_t {
  kNone,            // never matches text
  kName,            // the pattern itself, in any case
  kSystemRegister,  // a name of SystemRegisterNames; code 32 + the register number
  kRegisterNumber,  // "r" and a register number 0 to 31
  kHashExpression,  // "#" and an expression
  kExpression,      // an expression
};

struct OperandToken {
  OperandTokenKind kind;
  const char* pattern;  // for kName and kRegisterNumber
  uint8_t code;         // 0x50-0x52 punctuation; 1 a numbered register; 2-31 and 64 a named
                        // general register (value: code AND 0x1F); 32-63 a system register;
                        // 0x60 a value
};
constexpr int kOperandTokenCount = 15;
// Tried in this order, after the register aliases.
extern const OperandToken OperandTokenTable[kOperandTokenCount];

// The items of one operand text: at most this many.
constexpr int kMaxOperandItems = 8;

struct OperandShape {
  uint8_t code[kMaxOperandItems];  // kOperandGeneralRegister, kOperandSystemRegister,
                                   // kOperandSignedValue or punctuation, one per item
  int count;
};

// Reads the value of an expression operand (`length` characters at `text`); false when it does
// not evaluate. The one place where the assembler evaluates operand text.
bool AssemblerOperandValue(const char* text, size_t length, uint32_t* value);

// Parses the operand text into `shape` and, for registers and values, OperandValues in order.
// False for text that no token accepts or for more than kMaxOperandItems items.
bool ParseOperands(const char* text, OperandShape* shape);

// The number of the first operand template whose codes equal the shape exactly; -1 when none.
// The empty shape is template 0.
int FindOperandTemplate(const OperandShape& shape);

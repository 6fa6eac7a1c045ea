// Operand tokens, operand shapes and the template search of the line assembler.
#include "target/asm/asm_operands.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "target/asm/asm_names.h"
#include "target/disasm/disasm_text.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"

const OperandToken OperandTokenTable[kOperandTokenCount] = {
    {OperandTokenKind::kNone, "", 0},
    {OperandTokenKind::kName, ",", kOperandComma},
    {OperandTokenKind::kName, "[", kOperandOpenBracket},
    {OperandTokenKind::kName, "]", kOperandCloseBracket},
    {OperandTokenKind::kName, "zero", 64},
    {OperandTokenKind::kName, "hp", 2},
    {OperandTokenKind::kName, "sp", 3},
    {OperandTokenKind::kName, "gp", 4},
    {OperandTokenKind::kName, "tp", 5},
    {OperandTokenKind::kName, "fp", 29},
    {OperandTokenKind::kName, "lp", 31},
    // eipc, eipsw, fepc, fepsw, ecr, psw (32 to 37); ctpc, ctpsw, dbpc, dbpsw, ctbp, dir (48 to
    // 53): the disassembler's names, read from its table.
    {OperandTokenKind::kSystemRegister, nullptr, 32},
    {OperandTokenKind::kRegisterNumber, "r", 1},
    {OperandTokenKind::kHashExpression, "#", kOperandSignedValue},
    {OperandTokenKind::kExpression, nullptr, kOperandSignedValue},
};

static_assert(kMaxOperandItems <= kOperandValueCount, "every item may carry a value");

namespace {

bool IsBlankOrControl(unsigned char c) { return c <= ' '; }

// The length of `pattern` when the text begins with it in any case and, for a pattern that
// ends in a letter or digit, no identifier character follows; else 0.
size_t MatchName(const char* pattern, const char* text) {
  size_t n = std::strlen(pattern);
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(pattern[i]))) {
      return 0;
    }
  }
  if (n && std::isalnum(static_cast<unsigned char>(pattern[n - 1])) &&
      IsSymbolChar(static_cast<unsigned char>(text[n]))) {
    return 0;
  }
  return n;
}

// An expression operand runs up to ",", "[" or a character at or below a blank.
size_t ExpressionLength(const char* text) {
  size_t n = 0;
  while (text[n] != ',' && text[n] != '[' && !IsBlankOrControl(static_cast<unsigned char>(text[n])))
    ++n;
  return n;
}

struct OperandItem {
  uint8_t code;  // the shape code
  bool has_value;
  int32_t value;
  size_t length;  // characters taken
};

// The item for a token code of the table (registers by name or number, punctuation).
OperandItem ItemOfCode(uint8_t code, int32_t number, size_t length) {
  if (code == 1) return {kOperandGeneralRegister, true, number, length};
  if (code >= 2 && code <= 64) {
    uint8_t kind = (code >= 32 && code <= 63) ? kOperandSystemRegister : kOperandGeneralRegister;
    return {kind, true, code & 0x1F, length};
  }
  return {code, false, 0, length};
}

// The first token of the table that accepts the text; false when none does.
bool ReadOperandItem(const char* text, OperandItem* item) {
  int alias = LookupRegisterAlias(text);
  if (alias >= 0) {
    *item = {kOperandGeneralRegister, true, alias, 2};
    return true;
  }
  for (const OperandToken& token : OperandTokenTable) {
    switch (token.kind) {
      case OperandTokenKind::kNone: break;
      case OperandTokenKind::kName:
        if (size_t n = MatchName(token.pattern, text)) {
          *item = ItemOfCode(token.code, 0, n);
          return true;
        }
        break;
      case OperandTokenKind::kSystemRegister:
        for (int number = 0; number < kSystemRegisterCount; ++number) {
          const char* name = SystemRegisterNames[number];
          if (!*name) continue;
          if (size_t n = MatchName(name, text)) {
            *item = ItemOfCode(static_cast<uint8_t>(token.code + number), 0, n);
            return true;
          }
        }
        break;
      case OperandTokenKind::kRegisterNumber: {
        // "r" without a register number, or with an identifier character behind it, is left to
        // the expression (a symbol such as "reset").
        if (std::tolower(static_cast<unsigned char>(text[0])) != token.pattern[0]) break;
        int digits = 0;
        int number = ParseRegisterNumber(text + 1, &digits);
        if (number < 0 || IsSymbolChar(static_cast<unsigned char>(text[1 + digits]))) break;
        *item = ItemOfCode(token.code, number, static_cast<size_t>(1 + digits));
        return true;
      }
      case OperandTokenKind::kHashExpression:
      case OperandTokenKind::kExpression: {
        size_t skip = token.kind == OperandTokenKind::kHashExpression ? 1 : 0;
        if (skip && text[0] != token.pattern[0]) break;
        size_t n = ExpressionLength(text + skip);
        uint32_t value = 0;
        if (n && AssemblerOperandValue(text + skip, n, &value)) {
          *item = {token.code, true, static_cast<int32_t>(value), skip + n};
          return true;
        }
        break;
      }
    }
  }
  return false;
}

}  // namespace

bool AssemblerOperandValue(const char* text, size_t length, uint32_t* value) {
  char expression[kCommandLineBufferSize];
  if (length >= sizeof expression) return false;
  std::memcpy(expression, text, length);
  expression[length] = '\0';
  // The operand alone in command-argument mode; it must take all of it.
  return Symbols.EvaluateWholeText(expression, value);
}

bool ParseOperands(const char* text, OperandShape* shape) {
  shape->count = 0;
  int values = 0;
  const char* p = text;
  for (;;) {
    while (*p && IsBlankOrControl(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return true;
    OperandItem item;
    if (shape->count == kMaxOperandItems || !ReadOperandItem(p, &item)) return false;
    shape->code[shape->count++] = item.code;
    if (item.has_value) OperandValues[values++] = item.value;
    p += item.length;
  }
}

int FindOperandTemplate(const OperandShape& shape) {
  for (int number = 0; number < kOperandTemplateCount; ++number) {
    const uint8_t* codes = OperandTemplateTable[number];
    bool same = true;
    for (int i = 0; i < shape.count && same; ++i) same = codes[i] == shape.code[i];
    if (same && (shape.count == kOperandTemplateLength || codes[shape.count] == 0)) return number;
  }
  return -1;
}

// What the pieces of the expression evaluator share: the evaluation state (the text cursor and
// the scope), the handlers of the parser, and small helpers on ValueRecords. Only the
// evaluator's own files include it; it includes nothing of the engine, so that the evaluator's
// entry points can use it without widening the engine's include cycle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/value_record.h"

// The size of the evaluator's text buffers (kEvalTextSize of evaluator.h).
constexpr size_t kEvalBufferSize = 1024;

// Nesting deeper than this (brackets, prefix operators) is a syntax error, so that no text can
// run the parser's recursion off the engine's stack.
constexpr int kMaxParseDepth = 120;

struct EvaluatorStateRecord {
  const char* cursor;      // the text being parsed
  uint32_t scope_address;  // the PC whose locals are visible
  int depth;               // ParseExpression nesting
  ValueRecord last_value;  // the last value EvaluateExpression gave (FormatValueLocation)
  bool wide_operand;       // an operator met an 8-byte integer it cannot compute with
  bool have_last_value;
  char substituted[kEvalBufferSize];  // SubstituteDefines' result
};
extern EvaluatorStateRecord EvaluatorState;

// Results of the binary operator handlers.
constexpr int kOperatorContinue = 0;  // the value goes on at this level
constexpr int kOperatorEndLevel = 1;  // the operator belongs to an outer level: step back
constexpr int kOperatorConsumed = 2;  // ')' or ']' closed this level and was taken

// Sets CommandError to 1 unless an error is already set.
void SyntaxError();
void SkipEvalBlanks();
// A fresh record: no kind, no type.
ValueRecord EmptyValue();
// A pure value: kind 0x8000 (scalar) or 0x4000 (address), no bit field.
void SetScalar(ValueRecord* value, uint32_t immediate, uint32_t type);
void SetAddressValue(ValueRecord* value, uint32_t immediate, uint32_t type);
bool HoldsScalar(const ValueRecord& value);
bool HoldsAddress(const ValueRecord& value);
bool HoldsValue(const ValueRecord& value);
bool IsLocated(const ValueRecord& value);
// Narrows EvalValidity by a variable's scope range.
void UseScopeRange(uint32_t start, uint32_t size);
// Where the last evaluated value lives (the Symbols slot LastValueInRegister).
bool LastValueLocation(int* register_number, uint32_t* address);

// A located 8-byte integer (long long, unsigned long long) whose value is not held: the
// evaluator prints, sizes, addresses and casts it but cannot compute with its 64 bits.
bool IsWideInteger(const ValueRecord& value);
// Whether the record holds its value (a scalar or an address), without noting a wide operand.
bool HoldsValueBits(const ValueRecord& value);

// The base type the debugging-information reader gives an unsigned 8-byte integer: a base code
// without the mark (bit 7) that every other base type carries, and no pointer bits. Its code
// would read one byte of the value.
bool IsUnmarkedWideType(uint32_t type);

// The end of a name: up to the next operator character; "::" belongs to the name, in
// command-argument mode a '<' opens a part that ends at its matching '>', and the second byte of
// a double-byte character never ends it.
const char* SkipName(const char* text);

// The parser's pieces.
void ParseOperand(ValueRecord* value);
int BinaryOperator(ValueRecord* value, char c);
void PrefixIncrement(ValueRecord* value, int delta);
// A type name at `text` (after a '('), up to and including its ')': 1 and the type with
// *after behind the ')'; 0 when the text is no type name; -1 with CommandError -1 when the
// type table or the pool is full.
int ParseTypeName(const char* text, uint32_t* type, const char** after);

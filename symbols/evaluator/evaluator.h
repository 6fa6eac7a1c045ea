// The expression evaluator: every address or value a command takes, and the C expressions of
// the watch, local, inspector and "?" displays.
//
// One recursive precedence parser serves two modes. In command-argument mode (EvalMode 0, the
// default) it computes plain 32-bit numbers: symbols stand for their addresses, numbers are read
// in DefaultRadix, '*' reads a target word, and ".file:line" and "?n" name a line's address and
// a word of the current frame. In the C modes (2 read-only, 3 with assignment) it computes typed
// values in a ValueRecord over the loaded program's symbols, locals and types, with C's
// operators, member access, indexing, casts and assignment. The user's #define texts are
// substituted into C expressions first.
//
// Errors are kept in CommandError and stop every later parse step at once: 1 syntax or
// evaluation error, -1 the type table or the pool is full, -2 assignment in read-only mode, -3 a
// name without a size (a function), -4 an operator on an 8-byte integer, whose value the
// evaluator shows but does not compute with. A type record with an unknown tag ends the command
// with the internal error.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/value_record.h"

// EvalMode values.
constexpr uint16_t kEvalCommandArgument = 0;
constexpr uint16_t kEvalReadOnly = 2;
constexpr uint16_t kEvalAssign = 3;
extern uint16_t EvalMode;

// The types the evaluator gives its own results: int (comparisons, logical operators, pointer
// differences, 'L' literals) and uint (registers, SIZEOF).
constexpr uint32_t kEvalTypeInt = 2;
constexpr uint32_t kEvalTypeUint = 6;

// CommandError of an evaluation that failed at an operator on an 8-byte integer.
constexpr int16_t kEvalErrorWideInteger = -4;

// The longest text the evaluator works on (a command line), and the most characters the
// #define substitution may produce.
constexpr size_t kEvalTextSize = 1024;
constexpr size_t kSubstitutionLimit = 1022;
constexpr size_t kLineReferenceFileSize = 1024;

// The narrowest scope of the variables the last evaluations named: each variable found narrows
// it (a global counts as start 0, size 0xFFFFFFFF); size 0 means that none was found yet. The
// watch and inspect callers clear it before they evaluate.
struct ValidityRange {
  uint32_t start;
  uint32_t size;
};
extern ValidityRange EvalValidity;

// The file name of the last line reference (ParseLineReference).
extern char LineReferenceFile[kLineReferenceFileSize];

// C mode (EvalMode 2, or 3 with `assign`) over `text` with the locals visible at `scope`,
// after #define substitution. The whole text must be one expression. Returns CommandError (0
// success) and puts EvalMode back to 0.
int EvaluateExpression(ValueRecord* value, uint32_t scope, const char* text, bool assign);
// Evaluates at a text cursor in the current EvalMode with the scope at the PC: the cursor moves
// to where the expression ended (the character that ended it, or the end). Returns the 32-bit
// value; errors are in CommandError. The argument readers build on it.
uint32_t EvaluateAtCursor(const char** cursor);
// EvaluateAtCursor over the whole of `text`: true when it evaluates without an error and takes
// all of the text. Reports through its result alone: CommandError is left as it was.
bool EvaluateWholeText(const char* text, uint32_t* value);
// The recursive parser at the evaluator's cursor: one operand and every operator taken below
// `level`. Returns CommandError.
int ParseExpression(ValueRecord* value, uint32_t level);
// A source-line reference at *cursor ("file:line", "function", "function+n", "n"): the file
// name goes to LineReferenceFile and the line to *line; the cursor moves behind it. 0, or 1
// when it names no line.
int ParseLineReference(const char** cursor, uint32_t* line);
// A source line that defines the function `name`: one of the words at its start (each after
// blanks and '*'s, for as long as they begin with a character not below 'A') is the name,
// followed after blanks by '('.
bool IsDefinitionLine(const char* text, const char* name);

// Reads a located object's value into `immediate` and sets kValueScalarHeld (integers,
// characters, bools, enums) or kValueAddressHeld (pointers, arrays). Floating values, structs and
// functions are not fetched.
void FetchValue(ValueRecord* value);
// Writes rvalue's immediate into the located object `lvalue`: 0, or 1 for a type that is not
// stored this way (floating, 8-byte, void, enum, function, array, struct).
int StoreValue(ValueRecord* lvalue, const ValueRecord& rvalue);
// The right side of an assignment to a float or double object, at the evaluator's cursor.
void AssignFloat(ValueRecord* lvalue);
// The end of every arithmetic operator: `result` becomes the left value (at `level` 15 it is
// stored into the left object).
void CombineValues(ValueRecord* left, const ValueRecord& right, uint32_t level, uint32_t result);

// The kind of value a type holds, as the value reader sees it: a base type's own index, a
// pointer's class (bits 5 and 6; + 256 for a string pointer), kTypeClassAggregate, ...
constexpr int kTypeClassFunction = -1;
constexpr int kTypeClassEnum = -2;
constexpr int kTypeClassPointer = 64;
constexpr int kTypeClassStringPointer = 320;
constexpr int kTypeClassAggregate = 192;
constexpr int kTypeClassBitField = 134;
int TypeClass(uint32_t type);

// The text with the #define names replaced; null when the result would pass
// kSubstitutionLimit. The result stays in a buffer of the evaluator until the next call.
const char* SubstituteDefines(const char* text);
// The DEF and #DEFINE commands.
void DefineCommand();

// The evaluator's slots in the symbol side's table and its DEF command. Called by
// InstallDefaultServices.
void InstallEvaluator();
void ResetEvaluatorState();

// The constant-expression evaluator of the I/O preprocessor: the conditions of "#if" and
// "#elif" and the values of "#define", unsigned 32-bit, in C's operators and binding levels
// (comparisons unsigned, shifts by the right value modulo 32). Identifiers are preprocessor
// symbols (LookupIoSymbol), 0 when not defined.
//
// It reports nothing: it sets IoExpressionError, which the preprocessor reads to make a
// conditional level undecided; the value is then what had been computed. A division or
// remainder by zero sets the error as well.
#pragma once
#include <cstdint>

extern uint16_t IoExpressionError;  // cleared when an evaluation starts

// The value of the NUL-terminated `text`.
uint32_t EvaluateIoExpression(const char* text);

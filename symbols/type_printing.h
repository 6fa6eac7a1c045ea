// Type names as C writes them, printed on the console (so that data windows capture them
// through LineCapture): "(int *)", "(struct node )", "(char [10])", "(int ()())".
#pragma once
#include <cstdint>

#include "symbols/value_record.h"

// "(" the type text of the value's type, its array dimensions and a function's "()" ")".
// A record with an unknown tag, or a chain deeper than the type queries follow, ends the
// command with the internal error.
void PrintTypeName(const ValueRecord& value);
// The text of one type (dimensions are collected for PrintTypeName); returns the size the
// array rule uses.
uint32_t PrintTypeText(uint32_t type);
// Ends the command with the internal error when a type query met a bad record.
void AbortOnTypeRecordError();

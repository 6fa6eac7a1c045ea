// Member selection and indexing of typed values: the struct, union, class, array and pointer
// steps of the expression evaluator and the value printer.
#pragma once
#include <cstdint>

#include "symbols/value_record.h"

// The address of a located object (static and absolute: its location; frame variables: the
// location from the frame base or their base register).
uint32_t ValueAddress(const ValueRecord& value);
// Turns a struct, union or class value into its member `name`: 1 when found, else 0 and the
// value unchanged. An own member hides an inherited one of the same name.
int SelectMember(ValueRecord* value, const char* name);
// Turns a pointer or array value into its element i: 1, or 0 when it is neither.
int IndexValue(ValueRecord* value, int32_t i);

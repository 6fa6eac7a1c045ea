// Member selection and indexing of typed values: the struct, union, class, array and pointer
// steps of the expression evaluator and the value printer.
#pragma once
#include <cstdint>

#include "symbols/storage/scopes.h"
#include "symbols/value_record.h"

// The address of a located object (static and absolute: its location; frame variables: the
// location from the frame base or their base register).
uint32_t ValueAddress(const ValueRecord& value);
// A register variable of GCC's debugging information that is an aggregate holds its bytes in
// the register named and the ones after it, four bytes each (as a double's pair does).
bool AggregateInRegisters(const ValueRecord& value);
// The register holding word `word` (0 the first) of a register variable: the second one where
// its base register names it, else the registers after the first.
uint32_t RegisterOfWord(const ValueRecord& value, uint32_t word);
// The part of such an aggregate that starts `offset` bytes in and is `size` bytes long (bit
// field `bit_field` of its unit when not 0): a register variable of the register holding that
// byte, as a bit field of the register when the part does not fill it from its low end.
void PlaceInRegisters(ValueRecord* item, ValueRecord aggregate, uint32_t offset, uint32_t size,
                      uint32_t bit_field);
// At its function's first instruction a parameter is where the caller put it (`place`, from
// PlaceAtEntry): GCC's programs read it there, an aggregate passed by reference at the address
// held there; other tool chains read the ones placed in registers there and keep the others
// where their records put them.
void PlaceParameterValue(ValueRecord* value, const LocalPlacementState& place);
// Turns a struct, union or class value into its member `name`: 1 when found, else 0 and the
// value unchanged. An own member hides an inherited one of the same name.
int SelectMember(ValueRecord* value, const char* name);
// Turns a pointer or array value into its element i: 1, or 0 when it is neither.
int IndexValue(ValueRecord* value, int32_t i);

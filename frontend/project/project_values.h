// The value readers of the project file's lines: one number, or a bracketed list of numbers.
//
// "=[10,20,-30,40],1" is read as the group [10,20,-30,40] and then the single value 1; each
// reader first steps over one comma in front of its value. Blanks are not skipped anywhere, so
// a line is read exactly as the writer produced it.
#pragma once
#include <cstdint>

#include "support/byte_cursor.h"

inline constexpr int kProjectValueCapacity = 10;
inline constexpr int kProjectNoValue = -1;      // no digit where a value must be
inline constexpr int kProjectListTooLong = -2;  // a tenth value in a bracketed list

// Reads the digits of one number in `base` (2 to 36: digits 0-9 and, above base 10, letters of
// either case) at the cursor. False when there is no digit at all or the magnitude exceeds
// 0x80000000 (so that with a sign it fits 32 bits); the cursor then stays where it was.
bool ParseProjectNumber(vsupport::ByteCursor& cursor, int base, uint32_t* magnitude);

// After an optional comma: a bracketed list "[v,v,...]" of at most nine values, or one value;
// each value may start with '-'. Returns the number of values stored in `values` (0 for "[]"),
// kProjectNoValue where a value is missing or malformed, or kProjectListTooLong for a tenth
// value in a list. On success the cursor stands behind the value or the ']'; on failure it is
// where it was.
int ParseProjectValues(int32_t values[kProjectValueCapacity], vsupport::ByteCursor& cursor);

// The next byte at the cursor without taking it; -1 at the end.
int PeekProjectByte(const vsupport::ByteCursor& cursor);

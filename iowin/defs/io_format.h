// Display formats of value fields ("put" in the definition file), applied by our own formatter:
// literal text, "%%" for a percent sign, and one conversion of the value (d, i, u, x, X, o or
// c, with the flags "-", "0", "+", " " and "#", a width, a precision and "l" or "h", which
// change nothing). A format from a file never reaches the C library's printf; a "%" after the
// one conversion, or one that starts no known conversion, stands for itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iowin/defs/io_definitions_facade.h"

// Widths and precisions are cut to this many cells.
constexpr uint32_t kIoFormatMaxWidth = 64;

// FormatIoValue, `value` formatted into a buffer: iowin/defs/io_definitions_facade.h.

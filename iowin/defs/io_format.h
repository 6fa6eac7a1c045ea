// Display formats of value fields ("put" in the definition file), applied by our own formatter:
// literal text, "%%" for a percent sign, and one conversion of the value (d, i, u, x, X, o or
// c, with the flags "-", "0", "+", " " and "#", a width, a precision and "l" or "h", which
// change nothing). A format from a file never reaches the C library's printf; a "%" after the
// one conversion, or one that starts no known conversion, stands for itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Widths and precisions are cut to this many cells.
constexpr uint32_t kIoFormatMaxWidth = 64;

// Formats `value` into `out` (at most size - 1 bytes and a terminator); returns the length.
size_t FormatIoValue(std::string_view format, uint32_t value, char* out, size_t size);

// The texts of values the option dialogs show and read back: masked values, written with X for
// the bits that do not count, and floating values. The memory commands implement them; the
// option dialogs include them through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// --- Masked values (target/memory_commands/masked_values.h) ---
// Hexadecimal digits (12X4: one X per nibble) or, after "@", binary digits (@10X1: one X per
// bit); the value reads X as 0, the mask has a 0 for every X.

// Read at CommandCursor (which moves behind the text); errors through CommandError.
uint32_t ParseMaskedWord(uint32_t* mask);
// The half-word form takes the nibble form too, not only "@" binary digits: the option dialogs
// show 8- and 16-bit values with FormatMaskedValue in 4 digits, which writes the nibble form
// whenever the mask is made of whole nibbles, and that text must read back as it was shown.
uint16_t ParseMaskedHalf(uint16_t* mask);
// `digits` (1 to 8) hexadecimal digits with X where a nibble's mask is 0 when every nibble of the
// mask is 0 or 0xF; otherwise "@" and 4 x digits binary digits with X where a mask bit is 0.
void FormatMaskedValue(char* buffer, size_t size, uint32_t value, uint32_t mask, int digits);

// --- Floating values (target/memory_commands/float_format.h) ---
// digits 6: "%#12.6e"; digits 15: "%#21.15e" with the exponent widened to three digits.
void FormatDouble(double value, char* buffer, size_t size, int digits);

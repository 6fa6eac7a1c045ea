// Floating values in target memory: IEEE single and double values (and the 80-bit extended
// reals of the Memory window's T view) as the dump, the entry and the calculator show them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/memory_commands/value_text_facade.h"

constexpr size_t kDoubleTextSize = 32;  // room for every FormatDouble text and its NUL

// FormatDouble (digits 6 or 15), which the option dialogs use too:
// target/memory_commands/value_text_facade.h.
// A floating literal (decimal, with an optional exponent); CommandError := 1 when the text is
// none. `end`, when given, receives where the literal stopped.
double ParseDouble(const char* text, const char** end = nullptr);

double FloatToDouble(uint32_t bits);
uint32_t DoubleToFloat(double value);
uint64_t DoubleBits(double value);
double DoubleFromBits(uint64_t bits);
// 80-bit extended real (little-endian, 10 bytes) to double, rounded.
double ExtendedToDouble(const uint8_t* bytes);

// Two 32-bit words, the low word at the address; the writes are verified.
double ReadTargetDouble(uint32_t address);
void WriteTargetDouble(uint32_t address, double value);

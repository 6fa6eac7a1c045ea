// The Stack window's lines: the words from the stack pointer up, with their addresses and the
// labels of the words that point at a symbol.
#pragma once
#include <cstddef>
#include <cstdint>

// Bits of StackWindowOptions (kept in the project file, set by the Stack window).
inline constexpr uint16_t kStackShowSymbols = 1u << 0;
inline constexpr uint16_t kStackShowAddresses = 1u << 1;
extern uint16_t StackWindowOptions;

// Line n: " SP", "+%3x" of 4n (four blanks for n = 0), with kStackShowAddresses the address in
// brackets, " : " and the word at SP + 4n ("FFFFFFFF" while the target runs, "????????" when it
// cannot be read), with kStackShowSymbols a blank and the word's label. Nothing while an error
// is pending. At most size - 1 characters.
void FormatStackWindowLine(char* buffer, size_t size, int n);

// The Stack window's lines: the words from the stack pointer up, with their addresses and the
// labels of the words that point at a symbol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/unwind/unwind_facade.h"

// Bits of StackWindowOptions (kept in the project file, set by the Stack window).
inline constexpr uint16_t kStackShowSymbols = 1u << 0;
inline constexpr uint16_t kStackShowAddresses = 1u << 1;

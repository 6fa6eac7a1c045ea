// Masked values: settings that compare only some bits are written with X for the bits that do
// not count, either as hexadecimal digits (12X4: one X per nibble) or, after "@", as binary
// digits (@10X1: one X per bit). The value reads X as 0; the mask has a 0 for every X.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/memory_commands/value_text_facade.h"

// The parsers and the formatter the option dialogs share (ParseMaskedWord, ParseMaskedHalf,
// FormatMaskedValue): target/memory_commands/value_text_facade.h.
// Backspace, blank, backspace `n` times on the console.
void EraseChars(int n);
